#pragma once

#include <functional>
#include <string_view>

#include "platform/scene_object.hpp"
#include "runtime/engine/screen_layers.hpp"

namespace tvremote {

// What the simulated ad networks need of the engine they run in. Main thread only, like the
// networks themselves.
class SimHost {
 public:
  virtual ~SimHost() = default;
  // Frame time since the run began, in seconds.
  virtual double now() const = 0;
  // Runs `task` in the timed-call step of a coming frame, after `seconds` of frame time,
  // unless the engine ends first.
  virtual void after(double seconds, std::function<void()> task) = 0;
  // Runs `task` with the posted work of the next frame; skipped when `owner` (unless
  // kNoObject) has been destroyed by then.
  virtual void post(std::function<void()> task, ObjectId owner) = 0;
  // What the screen shows has changed (an ad appeared or went).
  virtual void screen_changed() = 0;
  // Whether a line for the app's log at debug level would be kept; the networks' lines are
  // detail no user of the remote asked for, so they are made only when it would.
  virtual bool logs_debug() const = 0;
  virtual void debug(std::string_view line) = 0;
  // Where full-screen ads lie over the screen; null while there is no engine to cover.
  virtual ScreenLayers* screen_layers() = 0;
};

}  // namespace tvremote
