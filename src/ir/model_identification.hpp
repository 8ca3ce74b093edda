#pragma once

// Which remote model a recording of the TV's own remote points to. A frame that only one
// model's entries carry is a vote for that model; a frame that both carry fits either, and one
// that no entry carries says nothing.

#include <set>
#include <vector>

#include "ir/ir_decode.hpp"
#include "ir/ir_recording.hpp"

namespace tvremote {

enum class ModelVerdict {
  None,  // no signal carries a catalogue frame
  One,   // every vote is for `model`
  Both,  // the frames fit either model, or some point to each
};

struct ModelIdentification {
  ModelVerdict verdict = ModelVerdict::None;
  int model = 0;            // One: 1 or 2
  std::set<int> voted_for;  // the models that some frame carried by one model alone points to
};

// The models whose catalogue entries carry `frame` (empty, {1}, {2} or {1, 2}).
std::set<int> models_carrying(const IrFrame& frame);

// The votes of signals seen one at a time, so that a long recording need not be held whole.
class ModelTally {
 public:
  void add(const RecordedSignal& signal);
  ModelIdentification result() const;

 private:
  std::set<int> voted_for_;
  bool any_match_ = false;
};

}  // namespace tvremote
