/*
 * Drives a RuntimeEngine on a virtual clock and checks when coroutine routines, Pending values and
 * timed calls run, and that ending an object cancels its work. Each test loads scene "one", ties
 * work to its "owner" object, moves the clock forward and compares the events recorded so far with
 * an exact list. Taking the events also empties the list, so each check covers just what happened
 * since the last one. No test here sleeps, so the expected times follow from the frame length
 * alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_test_support.hpp"

namespace tvremote::engine_test {
namespace {

using ::testing::ElementsAre;

// Records when the routine's frame goes, whether it finished or was ended.
struct FrameWitness {
  // A pointer to the fixture's list, which outlives the engine: events_ is declared before engine_
  // and so destroyed after it, and a routine still suspended at teardown can record its end.
  Events* events;
  ~FrameWitness() { events->push_back("frame destroyed"); }
};

// The witness is a local of the coroutine, so its destructor runs both when the body finishes and
// when a suspended frame is destroyed. Only the first case also records "resumed at".
Routine wait_then_record(float seconds, RuntimeEngine* engine, Events* events) {
  FrameWitness witness{events};
  events->push_back("waiting");
  co_await wait_seconds(seconds);
  events->push_back("resumed at " + std::to_string(engine->time()));
}

// Takes the Pending by value so that the coroutine frame holds its own handle; the test completes
// the result through another copy.
Routine await_value(Pending<int> pending, Events* events) {
  const int value = co_await pending;
  events->push_back("got " + std::to_string(value));
}

class EngineTimingTest : public EngineTest {
 protected:
  void SetUp() override {
    add_scene("one", [](SceneObject& root) { root.add_child("owner"); });
    add_scene("two", [](SceneObject&) {});
  }
  // Looks the object up afresh on each call. Usable only while scene "one" is loaded, because
  // "two" has no such object.
  SceneObject& owner() { return *engine_->find_object("owner"); }
};

struct WaitCase {
  double frame_seconds;
  double resumed_at;
};

class EngineRoutineWaitTest : public EngineTimingTest,
                              public ::testing::WithParamInterface<WaitCase> {};

TEST_P(EngineRoutineWaitTest, ResumesInTheFirstFrameAtOrAfterItsWaitThenEnds) {
  RuntimeEngine& engine = start("one");
  engine.start_routine(owner(), wait_then_record(2.17f, &engine, &events_));
  EXPECT_THAT(take_events(), ElementsAre("waiting")) << "runs at once up to its first co_await";

  fast_forward(engine, clock_, 3.0, GetParam().frame_seconds);
  EXPECT_THAT(take_events(), ElementsAre("resumed at " + std::to_string(GetParam().resumed_at),
                                         "frame destroyed"));
}

// The wait is 2.17 s in each case. At 60 frames a second that is 130.2 frames, so frame 131
// resumes it; with half-second frames 2.0 is too early and 2.5 is the first that fits.
INSTANTIATE_TEST_SUITE_P(Engine, EngineRoutineWaitTest,
                         ::testing::Values(WaitCase{1.0 / 60, 131.0 / 60},  // 2.1833
                                           WaitCase{0.01, 2.17},  // a frame exactly on time
                                           WaitCase{0.5, 2.5}));

struct EndCase {
  const char* name;
  std::function<void(RuntimeEngine&, SceneObject& owner)> end_owner;
};

class EngineRoutineOfEndedObjectTest : public EngineTimingTest,
                                       public ::testing::WithParamInterface<EndCase> {};

TEST_P(EngineRoutineOfEndedObjectTest, NeverResumesAndItsFrameIsDestroyed) {
  RuntimeEngine& engine = start("one");
  engine.start_routine(owner(), wait_then_record(1.0f, &engine, &events_));
  // Both the routine and this call are due after 1 s, so the 3 s run below would show either of
  // them if it had outlived its owner.
  engine.call_later(owner(), 1.0f, [this] { events_.push_back("timed call"); });
  GetParam().end_owner(engine, owner());
  frame();
  EXPECT_THAT(take_events(), ElementsAre("waiting", "frame destroyed"));

  fast_forward(engine, clock_, 3.0);
  EXPECT_THAT(take_events(), ElementsAre());
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EngineRoutineOfEndedObjectTest,
    ::testing::Values(EndCase{"Destroyed",
                              [](RuntimeEngine&, SceneObject& owner) { owner.destroy(); }},
                      EndCase{"SceneLoad", [](RuntimeEngine& engine,
                                              SceneObject&) { engine.load_scene("two"); }}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(EngineTimingTest, PendingCompletedLaterResumesItsWaiterWithTheValue) {
  RuntimeEngine& engine = start("one");
  Pending<int> pending;
  engine.start_routine(owner(), await_value(pending, &events_));
  frames(3);
  EXPECT_THAT(take_events(), ElementsAre());

  // As an HTTP completion would arrive: posted from elsewhere, completed on the main thread.
  engine.post([pending]() mutable { pending.complete(7); });
  frame();
  EXPECT_THAT(take_events(), ElementsAre("got 7"));
  // The waiter already has its 7 and has finished, so this call must neither resume it again nor
  // record "got 8".
  pending.complete(8);
  frame();
  EXPECT_THAT(take_events(), ElementsAre()) << "a second completion is ignored";
}

TEST_F(EngineTimingTest, PendingAlreadyDoneDoesNotSuspend) {
  RuntimeEngine& engine = start("one");
  Pending<int> pending;
  pending.complete(3);
  // With the value already there, co_await goes straight on inside start_routine, so "got 3" is
  // recorded without running a frame.
  engine.start_routine(owner(), await_value(pending, &events_));
  EXPECT_THAT(take_events(), ElementsAre("got 3"));
}

TEST_F(EngineTimingTest, PendingCompletedAfterItsWaiterEndedResumesNothing) {
  RuntimeEngine& engine = start("one");
  Pending<int> pending;
  engine.start_routine(owner(), await_value(pending, &events_));
  engine.load_scene("two");
  frame();
  // The routine's frame went with its scene, yet the Pending lives on in this test. Completing it
  // must not resume a destroyed coroutine.
  pending.complete(7);
  frames(2);
  EXPECT_THAT(take_events(), ElementsAre());
}

TEST_F(EngineTimingTest, TimedCallsRunInDueOrderThenSchedulingOrder) {
  RuntimeEngine& engine = start("one");
  auto record = [this, &engine](std::string label) {
    return [this, &engine, label] {
      events_.push_back(label + " at " + std::to_string(engine.time()));
    };
  };
  // Scheduled first but due last, which tells due order apart from scheduling order; the two calls
  // due at 1 s then settle the order of equals.
  engine.call_later(owner(), 2.0f, record("late"));
  engine.call_later(owner(), 1.0f, record("first"));
  engine.call_later(owner(), 1.0f, record("second"));
  fast_forward(engine, clock_, 0.9, 0.3);
  EXPECT_THAT(take_events(), ElementsAre());

  // Frames fall every 0.3 s, so calls due at 1.0 run at 1.2 and the one due at 2.0 runs at 2.1.
  fast_forward(engine, clock_, 1.5, 0.3);
  EXPECT_THAT(take_events(),
              ElementsAre("first at " + std::to_string(1.2), "second at " + std::to_string(1.2),
                          "late at " + std::to_string(2.1)));
}

TEST_F(EngineTimingTest, FrameTimeIsTheTimeSinceThePreviousFrame) {
  RuntimeEngine& engine = start("one");
  EXPECT_EQ(engine.time(), 0.0);
  // 0.25 and 0.5 are exact in binary, so their sum can be compared with EXPECT_EQ.
  frame(0.25);
  EXPECT_EQ(engine.time(), 0.25);
  EXPECT_EQ(engine.frame_time(), 0.25f);
  frame(0.5);
  EXPECT_EQ(engine.time(), 0.75);
  EXPECT_EQ(engine.frame_time(), 0.5f);
}

TEST_F(EngineTimingTest, NanDelayIsRefused) {
  RuntimeEngine& engine = start("one");
  // NaN compares false with every number, so such a call would have no place in the due order.
  EXPECT_THROW(engine.call_later(owner(), std::nanf(""), [] {}), std::invalid_argument);
  EXPECT_THROW(clock_.advance(-1), std::invalid_argument);
}

}  // namespace
}  // namespace tvremote::engine_test
