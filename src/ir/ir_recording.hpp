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

// What a text that holds no pulse at all is told.
inline constexpr std::string_view kNoPulseInText =
    "no pulse in the text; expected a recording of ir-ctl --receive or mode2";

// Reads a recording piece by piece, as it comes from a receiver or a file: lines of the text
// above, or the kernel's LIRC_MODE_MODE2 values. Each signal is taken as soon as it has ended, so
// a long recording is never held whole: only the current line and signal are.
class RecordingStream {
 public:
  // The next bytes of a text, split anywhere: each whole line is read as read_line reads it.
  // The reason ("line N: …") when a line cannot be read or is longer than
  // kMaxRecordingLineBytes; nothing may be fed after that.
  std::string feed_text(std::string_view bytes);
  // The end of a text: its last line is read, then the open signal ends.
  std::string finish_text();
  // Reads one line (without its newline); the reason when it cannot be read, which then
  // changes nothing.
  std::string read_line(std::string_view line, std::size_t number);
  // One value as /dev/lircN gives it: LIRC_MODE2_PULSE, _SPACE, _FREQUENCY, _TIMEOUT or
  // _OVERFLOW in the top byte, microseconds (or hertz) below. Overflow ends the signal.
  void read_mode2_value(std::uint32_t value);
  // Ends the open signal, as the end of a text does (or a receiver that went quiet).
  void finish();
  bool signal_open() const { return !current_.durations.empty(); }
  // The signals that ended since the last call, oldest first.
  std::vector<RecordedSignal> take_signals();

 private:
  enum class Level { Pulse, Space };
  Level last_level() const;
  void read_comment(const std::vector<std::string_view>& words, std::size_t number);
  std::string read_words(const std::vector<std::string_view>& words, std::size_t number);
  void add(Level level, std::uint32_t duration, std::size_t line);
  void end_after_timeout(std::uint32_t duration, std::size_t line);
  void end_signal(std::uint32_t lead_out);

  std::vector<RecordedSignal> signals_;
  RecordedSignal current_;
  std::uint32_t carrier_hz_ = 0;
  Level next_bare_ = Level::Pulse;
  std::size_t mode2_values_ = 0;  // the "line" of a kernel value
  std::string partial_line_;      // of feed_text, not yet ended
  std::size_t text_lines_ = 0;    // lines of feed_text read so far
};

// The signals of `text` in order. A line that is none of the forms above, a number that is not a
// whole number of microseconds from 1 to 4294967295, or a text with no pulse at all is refused
// with a message that names the line.
Expected<std::vector<RecordedSignal>> read_recording(std::string_view text);

}  // namespace tvremote
