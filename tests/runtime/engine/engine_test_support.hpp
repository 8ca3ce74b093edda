#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fakes/virtual_time.hpp"
#include "platform/singleton.hpp"
#include "runtime/engine/runtime_engine.hpp"

namespace tvremote::engine_test {

// A Log that keeps its lines, debug ones once `keeps_debug` is set; any thread, like the real one.
class RecordingLog final : public Log {
 public:
  void info(std::string_view line) override { add("info: ", line); }
  void error(std::string_view line) override { add("error: ", line); }
  bool debug_enabled() const override { return keeps_debug; }
  void debug(std::string_view line) override {
    if (keeps_debug) add("debug: ", line);
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::atomic<bool> keeps_debug = false;
  bool has_error_containing(std::string_view part) const {
    for (const std::string& line : lines()) {
      if (line.starts_with("error: ") && line.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  void add(std::string_view level, std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::string(level).append(line));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

using Events = std::vector<std::string>;

// Appends "<label>:<step>" to a shared list at every lifecycle call, and runs an optional
// action in a step, so a test can assert the whole order as one list.
class Recorder : public Component {
 public:
  Recorder(std::string label, Events& events) : label_(std::move(label)), events_(events) {}
  ~Recorder() override { record("destroy"); }

  void on_create() override { step("create", at_create); }
  void on_start() override { step("start", at_start); }
  void on_frame() override { step("frame", at_frame); }
  void on_pause(bool paused) override { record(paused ? "pause(true)" : "pause(false)"); }

  std::function<void()> at_create;
  std::function<void()> at_start;
  std::function<void()> at_frame;

 private:
  void step(const char* name, const std::function<void()>& action) {
    record(name);
    if (action) action();
  }
  void record(const char* name) { events_.push_back(label_ + ":" + name); }

  std::string label_;
  Events& events_;
};

// A class with an `Instance`, following the rule every singleton of the app follows.
class Solo : public Component {
 public:
  static inline Solo* Instance = nullptr;
  void on_create() override { claim_instance(Instance, this); }
  ~Solo() override { release_instance(Instance, this); }
};

// An engine on a virtual clock with a recording log; scenes are registered before start().
class EngineTest : public ::testing::Test {
 protected:
  void add_scene(std::string name, SceneBuilder builder) {
    scenes_.emplace(std::move(name), std::move(builder));
  }
  RuntimeEngine& start(std::string_view first_scene) {
    engine_ = std::make_unique<RuntimeEngine>(EngineServices{.log = &log_}, clock_, scenes_);
    engine_->start(first_scene);
    return *engine_;
  }
  void frame(double seconds = kFrameSeconds) { run_frame_after(*engine_, clock_, seconds); }
  void frames(int count) {
    for (int i = 0; i < count; ++i) frame();
  }
  // The events recorded so far; the list starts empty again.
  Events take_events() { return std::exchange(events_, {}); }
  void end_run() { engine_.reset(); }

  RecordingLog log_;
  VirtualClock clock_;
  SceneRegistry scenes_;
  Events events_;
  std::unique_ptr<RuntimeEngine> engine_;
};

}  // namespace tvremote::engine_test
