#pragma once

// Reads the text that Linux IR receivers print, and that `ir-ctl --send` takes:
//   - values, several to a line: "+4500 -4500 +560"; a bare number continues the alternation,
//     pulse first;
//   - one keyword line per value: "pulse 4500", "space 4500", "timeout 125000", "carrier 38000";
//   - blank lines and "#" comments; ir-ctl's "# timeout N" (or "# carrier NHz, timeout N")
//     ends a signal and gives its carrier;
//   - the notes that mode2 prints before its data ("Using driver …", "Trying device: …",
//     "Using device: …", "Warning: …").
// A space of kSignalGapUs or more, a timeout, a pulse right after a pulse, or the end of the text
// ends a signal, so a file of several key presses gives one signal for each. Spaces in a row are
// one space.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expected.hpp"

namespace tvremote {

// Longer than any space inside a Samsung32 or RC6 frame (at most 4.5 ms), shorter than the
// lead-out between two frames of a held key (over 40 ms).
inline constexpr std::uint32_t kSignalGapUs = 20'000;

struct RecordedSignal {
  std::size_t first_line = 0;  // 1-based lines of the signal's first and last pulse or space
  std::size_t last_line = 0;
  std::uint32_t carrier_hz = 0;  // the last "carrier" line before the signal ends; 0 without one
  // Pulse first, alternating, ending with the space that ended the signal (kSignalGapUs when
  // the text ends on a pulse).
  std::vector<std::uint32_t> durations;

  bool operator==(const RecordedSignal&) const = default;
};

// A line may hold at most this many bytes: a whole signal fits in far fewer.
inline constexpr std::size_t kMaxRecordingLineBytes = 1 << 20;

class RecordingReader;

// Reads a recording piece by piece as it arrives, and hands each signal on as soon as it has
// ended, so that a long recording is never held whole: only the current line and signal are.
class RecordingStream {
 public:
  using SignalSink = std::function<void(RecordedSignal&&)>;
  explicit RecordingStream(SignalSink on_signal);
  ~RecordingStream();
  RecordingStream(const RecordingStream&) = delete;
  RecordingStream& operator=(const RecordingStream&) = delete;

  // The next bytes of the text, split anywhere. Fails as read_recording does, and for a line
  // longer than kMaxRecordingLineBytes; nothing may be fed after a failure.
  Expected<bool> feed(std::string_view bytes);
  // The end of the text: ends the last signal.
  Expected<bool> finish();

 private:
  std::unique_ptr<RecordingReader> reader_;
  std::string line_;
};

// The signals of `text` in order. A line that is none of the forms above, a number that is not a
// whole number of microseconds from 1 to 4294967295, or a text with no pulse at all is refused
// with a message that names the line.
Expected<std::vector<RecordedSignal>> read_recording(std::string_view text);

}  // namespace tvremote
