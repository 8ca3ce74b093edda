#pragma once

// What `tvremote decode --file` prints: for each recorded signal, the frame it carries and the
// catalogue entries that carry the same frame, so that a recording of a TV's own remote tells
// which key and model to pick.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ir/ir_decode.hpp"
#include "ir/ir_recording.hpp"

namespace tvremote {

struct RecordingReport {
  std::string text;
  bool any_decoded = false;  // false when no signal carries a frame
};

// One paragraph per signal, e.g.
//   signal 1, lines 3-70, carrier 38000 Hz: samsung32 device=07 command=02
//     CMD_TV_POWER_TOGGLE models 1 and 2
// A signal with the frame of the signal before it refers to that one instead of listing the
// entries again, so a held key does not repeat the list for every frame; a repeat burst (the
// short signal some remotes send while a key is held) is named as a repeat of that frame.
RecordingReport report_recording(const std::vector<RecordedSignal>& signals);

// The same report a signal at a time, as a RecordingStream reads them.
class RecordingReporter {
 public:
  // The paragraph of the next signal.
  std::string paragraph(const RecordedSignal& signal);
  bool any_decoded() const { return any_decoded_; }

 private:
  std::size_t number_ = 0;
  std::optional<IrFrame> previous_;
  std::size_t previous_number_ = 0;
  bool any_decoded_ = false;
};

}  // namespace tvremote
