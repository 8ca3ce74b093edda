#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/device.hpp"
#include "platform/http_client.hpp"
#include "platform/java_bridge.hpp"
#include "platform/json_reader.hpp"
#include "platform/key_value_store.hpp"
#include "platform/log.hpp"
#include "platform/routine.hpp"
#include "platform/scene_object.hpp"

namespace tvremote {

class SdkServices;

// The engine as the app sees it. Everything here is main-thread only, except post().
//
// A frame runs in this order: posted work, input, per-frame steps (start steps first for
// components that have not started), routines and timed calls, the pending scene load,
// deletions of ended objects.
class Engine {
 public:
  virtual ~Engine() = default;

  // Replaces the current scene at the end of this frame: its objects, their routines and
  // timed calls end; then the new scene is built and its components are created. Objects
  // kept across scenes are untouched. An unknown name is logged and ignored.
  virtual void load_scene(std::string_view name) = 0;
  virtual const std::string& scene_name() const = 0;

  // Seconds of frame time since the previous frame, and since the run began.
  virtual float frame_time() const = 0;
  virtual double time() const = 0;
  // Seconds now, from an arbitrary origin, on a clock that keeps running while the machine is
  // suspended (frame time does not): for how old something is in the user's time.
  virtual double time_counting_sleep() const = 0;

  // True in the frame after the back key went down, once per press.
  virtual bool back_key_went_down() const = 0;

  // Runs `call` after `seconds` of frame time unless `owner` has been destroyed by then.
  virtual void call_later(SceneObject& owner, float seconds, std::function<void()> call) = 0;
  // Starts a routine that belongs to `owner`; it runs at once up to its first co_await.
  virtual void start_routine(SceneObject& owner, Routine routine) = 0;

  // Any thread: runs `task` on the main thread at the start of a coming frame, and wakes the
  // loop. With an owner, the task is skipped if that object has been destroyed by then.
  virtual void post(std::function<void()> task, ObjectId owner = kNoObject) = 0;

  virtual KeyValueStore& store() = 0;
  virtual Device& device() = 0;
  virtual Log& log() = 0;
  virtual HttpClient& http() = 0;
  virtual JavaBridge& java() = 0;
  virtual JsonReader& json() = 0;
  // The ad networks' SDKs and the app store's services (platform/sdk_services.hpp).
  virtual SdkServices& sdks() = 0;
};

inline Engine& Component::engine() const {
  return object_->engine();
}

}  // namespace tvremote
