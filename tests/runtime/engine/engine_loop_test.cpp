#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <numeric>
#include <thread>

#include "engine_test_support.hpp"
#include "runtime/engine/main_waiter.hpp"

namespace tvremote::engine_test {
namespace {

using namespace std::chrono_literals;

// Stops the engine's loop when it has not ended in time, so a missing wake-up fails the test
// instead of hanging the suite.
class Watchdog {
 public:
  explicit Watchdog(RuntimeEngine& engine, std::chrono::seconds limit = 10s)
      : thread_([this, &engine, limit] {
          std::unique_lock lock(mutex_);
          if (!done_changed_.wait_for(lock, limit, [this] { return done_; })) {
            fired_ = true;
            engine.stop();
          }
        }) {}
  ~Watchdog() { disarm(); }
  // Call when run() has returned; true when the watchdog had to end it.
  bool disarm() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  bool fired_ = false;
  std::thread thread_;
};

// The real loop: a real clock, run() on the test's thread, which is the main thread here.
class EngineLoopTest : public ::testing::Test {
 protected:
  RuntimeEngine& start(SceneBuilder builder) {
    scenes_.emplace("one", std::move(builder));
    engine_ = std::make_unique<RuntimeEngine>(EngineServices{.log = &log_}, clock_, scenes_);
    engine_->start("one");
    return *engine_;
  }
  // Runs the loop under a watchdog and expects it to end by itself with status 0.
  void run_to_its_end() {
    Watchdog watchdog(*engine_);
    const int status = engine_->run();
    EXPECT_FALSE(watchdog.disarm()) << "the loop did not end by itself";
    EXPECT_EQ(status, 0);
  }

  RecordingLog log_;
  Events events_;  // outlives the engine, whose recorders write to it to the end
  RealClock clock_;
  SceneRegistry scenes_;
  std::unique_ptr<RuntimeEngine> engine_;
};

TEST_F(EngineLoopTest, TasksPostedFromAnotherThreadRunInOrderAndQuitEndsTheRun) {
  RuntimeEngine& engine = start([](SceneObject&) {});
  std::vector<int> seen;  // touched by posted tasks only, so on the main thread
  std::thread poster([&engine, &seen] {
    for (int i = 0; i < 100; ++i) engine.post([&seen, i] { seen.push_back(i); });
    engine.post([&engine] { engine.device().quit(); });
  });
  run_to_its_end();
  poster.join();
  ASSERT_EQ(seen.size(), 100u);
  std::vector<int> in_order(100);
  std::iota(in_order.begin(), in_order.end(), 0);
  EXPECT_EQ(seen, in_order);
  EXPECT_TRUE(engine.quit_requested());
}

TEST_F(EngineLoopTest, StopFromAnotherThreadEndsAnIdleLoop) {
  RuntimeEngine& engine = start([](SceneObject&) {});
  std::promise<void> looping;
  engine.post([&looping] { looping.set_value(); });
  std::thread stopper([&engine, &looping] {
    // The loop has run its first frame and then goes idle: the stop must wake it.
    if (looping.get_future().wait_for(10s) == std::future_status::ready) engine.stop();
  });
  run_to_its_end();
  stopper.join();
  EXPECT_FALSE(engine.quit_requested());
}

TEST_F(EngineLoopTest, IdleLoopWakesForItsNextTimer) {
  RuntimeEngine& engine = start([](SceneObject& root) { root.add_child("timer owner"); });
  SceneObject& owner = *engine.find_object("timer owner");
  engine.call_later(owner, 0.05f, [&engine] { engine.device().quit(); });
  run_to_its_end();
  EXPECT_GE(engine.time(), 0.05 - TimerQueue::kTolerance);
}

TEST_F(EngineLoopTest, ComponentThatNeedsEveryFrameKeepsTheLoopRunning) {
  class Animation : public Component {
   public:
    bool needs_every_frame() const override { return true; }
    void on_frame() override {
      if (++frames_ == 10) engine().device().quit();
    }

   private:
    int frames_ = 0;
  };
  start([](SceneObject& root) { root.add_component<Animation>(); });
  run_to_its_end();
}

TEST_F(EngineLoopTest, BackPressFromAnotherThreadReachesTheFrameSteps) {
  class BackWatcher : public Component {
   public:
    void on_frame() override {
      if (engine().back_key_went_down()) engine().device().quit();
    }
  };
  RuntimeEngine& engine = start([](SceneObject& root) { root.add_component<BackWatcher>(); });
  std::thread presser([&engine] { engine.press_back(); });
  run_to_its_end();
  presser.join();
}

TEST_F(EngineLoopTest, StateVersionWakesAWaiterOnAnotherThread) {
  RuntimeEngine& engine = start([](SceneObject&) {});
  StateVersion& version = engine.state_version();
  const std::uint64_t since = version.current();
  auto seen = std::async(std::launch::async, [&version, since] {
    return version.wait_for_change(since, std::chrono::milliseconds(10'000));
  });
  engine.device().vibrate();
  ASSERT_EQ(seen.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(seen.get(), since + 1);
  EXPECT_EQ(engine.vibration_count(), 1u);
  EXPECT_EQ(version.wait_for_change(since + 1, std::chrono::milliseconds(0)), since + 1)
      << "a time-out returns the unchanged version";
}

// Records how the loop waits between frames: "slot" (until the frame slot, which it sleeps
// through), "idle" (for work alone) and "ready" (the work that is ready, without waiting). Each
// idle wait runs the next of `at_idle`, which must post work or end the loop.
class RecordingWaiter final : public MainWaiter {
 public:
  RecordingWaiter(Events& events, std::vector<std::function<void()>> at_idle)
      : events_(events), at_idle_(std::move(at_idle)) {}

  void wait(Deadline deadline) override {
    if (deadline) {
      events_.push_back("slot");
      std::this_thread::sleep_until(*deadline);
      return;
    }
    events_.push_back("idle");
    if (next_ < at_idle_.size()) at_idle_[next_++]();
  }
  void run_ready() override { events_.push_back("ready"); }
  void wake() override {}

 private:
  Events& events_;
  std::vector<std::function<void()>> at_idle_;
  std::size_t next_ = 0;
};

TEST_F(EngineLoopTest, TheFramesAfterATaskRunBackToBackAndTheLoopThenSleeps) {
  RuntimeEngine& engine =
      start([this](SceneObject& root) { root.add_component<Recorder>("r", events_); });
  RecordingWaiter waiter(
      events_, {[&] { engine.post([&] { events_.push_back("task"); }); }, [&] { engine.stop(); }});
  engine.set_main_waiter(&waiter);
  run_to_its_end();
  engine.set_main_waiter(nullptr);
  const auto task = std::find(events_.begin(), events_.end(), "task");
  ASSERT_NE(task, events_.end());
  EXPECT_EQ(Events(task + 1, events_.end()), (Events{"r:frame", "ready", "r:frame", "ready",
                                                     "r:frame", "ready", "r:frame", "idle"}));
}

TEST_F(EngineLoopTest, WorkAFramePostsForTheNextFrameWaitsForItsSlot) {
  int frames = 0;
  RuntimeEngine& engine = start([&](SceneObject& root) {
    root.add_component<Recorder>("r", events_).at_frame = [&] {
      if (++frames == 12) {
        engine_->device().quit();
      } else {
        engine_->post_for_next_frame([] {});
      }
    };
  });
  RecordingWaiter waiter(events_, {});
  engine.set_main_waiter(&waiter);
  run_to_its_end();
  engine.set_main_waiter(nullptr);
  // Once the frames after the start have run, each frame waits for its slot.
  const auto first_slot = std::find(events_.begin(), events_.end(), "slot");
  ASSERT_NE(first_slot, events_.end());
  Events paced;
  while (paced.size() < static_cast<std::size_t>(events_.end() - first_slot)) {
    paced.insert(paced.end(), {"slot", "r:frame"});
  }
  EXPECT_EQ(Events(first_slot, events_.end()), paced);
}

TEST_F(EngineTest, PostedTaskOfADestroyedOwnerIsSkipped) {
  add_scene("one", [](SceneObject& root) { root.add_child("owner"); });
  RuntimeEngine& engine = start("one");
  SceneObject& owner = *engine.find_object("owner");
  const ObjectId owner_id = owner.id();
  owner.destroy();
  frame();
  engine.post([this] { events_.push_back("owned"); }, owner_id);
  engine.post([this] { events_.push_back("unowned"); });
  frame();
  EXPECT_EQ(take_events(), Events{"unowned"});
}

}  // namespace
}  // namespace tvremote::engine_test
