#pragma once

#include <functional>

#include "platform/scene_object.hpp"

namespace tvremote {

// What the simulated services need of the engine they run in. Main thread only, like the
// services themselves.
class SimHost {
 public:
  virtual ~SimHost() = default;
  // Runs `task` in the timed-call step of a coming frame, after `seconds` of frame time,
  // unless the engine ends first.
  virtual void after(double seconds, std::function<void()> task) = 0;
  // Runs `task` with the posted work of the next frame; skipped when `owner` (unless
  // kNoObject) has been destroyed by then.
  virtual void post(std::function<void()> task, ObjectId owner) = 0;
  // What the screen shows has changed (an overlay appeared or went).
  virtual void screen_changed() = 0;
};

}  // namespace tvremote
