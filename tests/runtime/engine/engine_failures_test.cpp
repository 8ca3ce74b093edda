/*
 * Makes code called by the engine throw at many different points and checks that the engine logs
 * where it happened and carries on. Each table row builds a scene, optionally provokes the throw,
 * and names the log text to expect; one parameterised test runs them all. A "survivor" placed
 * after the throwing piece records an event to show that later work was still reached. The
 * separate tests cover what a click reports to its caller, a component that recovers after a bad
 * frame, and an engine built without services.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine_test_support.hpp"

namespace tvremote::engine_test {
namespace {

// Throws "boom" from the one step it is told to.
class Thrower : public Component {
 public:
  explicit Thrower(std::string step) : step_(std::move(step)) {}
  void on_create() override { maybe_throw("on_create"); }
  void on_start() override { maybe_throw("on_start"); }
  void on_frame() override { maybe_throw("on_frame"); }
  void on_pause(bool) override { maybe_throw("on_pause"); }

 private:
  void maybe_throw(const char* step) {
    if (step_ == step) throw std::runtime_error("boom");
  }
  std::string step_;
};

Routine throw_after_a_frame() {
  // Waits before throwing, so the exception comes out of a routine that was suspended and resumed,
  // not out of its first stretch.
  co_await wait_seconds(0);
  throw std::runtime_error("boom");
}

struct FailureCase {
  const char* name;
  // Builds scene "one": something that throws and, after it, something that records
  // "survivor:..." when the run goes on.
  std::function<void(SceneObject& root, Events& events)> build;
  // What makes it throw once the scene runs; may do nothing.
  std::function<void(RuntimeEngine& engine, Events& events)> provoke;
  // Part of an error line, not the whole of it: the test searches the log for a line containing
  // this.
  const char* logged;
};

void thrower_then_survivor(SceneObject& root, Events& events, const char* step) {
  // The order matters: components are stepped in creation order, so the thrower goes first and the
  // survivor is reached only if its exception was contained.
  root.add_child("thrower").add_component<Thrower>(step);
  root.add_child("survivor").add_component<Recorder>("survivor", events);
}

auto step_case(const char* step) {
  // Copies just the pointer, so the step name must outlive the table; the string literals passed
  // below do.
  return [step](SceneObject& root, Events& events) { thrower_then_survivor(root, events, step); };
}

void nothing(RuntimeEngine&, Events&) {}

void survivor_task(RuntimeEngine& engine, Events& events) {
  // Posted from outside the scene, for rows whose scene holds no survivor component of its own.
  engine.post([&events] { events.push_back("survivor:task"); });
}

const FailureCase kFailureCases[] = {
    {"OnCreate", step_case("on_create"), nothing, "on_create on 'thrower' threw: boom"},
    {"OnStart", step_case("on_start"), nothing, "on_start on 'thrower' threw: boom"},
    {"OnFrame", step_case("on_frame"), nothing, "on_frame on 'thrower' threw: boom"},
    {"OnPause", step_case("on_pause"),
     [](RuntimeEngine& engine, Events&) { engine.set_paused(true); },
     "on_pause on 'thrower' threw: boom"},
    {"SceneBuilder", [](SceneObject&, Events&) { throw std::runtime_error("boom"); }, survivor_task,
     "the scene builder on 'one' threw: boom"},
    {"PostedTask", [](SceneObject&, Events&) {},
     [](RuntimeEngine& engine, Events& events) {
       // The throwing task is queued ahead of the survivor's, which would be lost if the exception
       // ended the run through the queue.
       engine.post([] { throw std::runtime_error("boom"); });
       survivor_task(engine, events);
     },
     "a posted task threw: boom"},
    {"NotAStdException", [](SceneObject&, Events&) {},
     [](RuntimeEngine& engine, Events& events) {
       // An int carries no what() text, so the log falls back to a fixed phrase.
       engine.post([] { throw 42; });
       survivor_task(engine, events);
     },
     "a posted task threw: an exception that is not a std::exception"},
    {"TimedCall", [](SceneObject&, Events&) {},
     [](RuntimeEngine& engine, Events& events) {
       // Both calls have the same delay of 0 and the throwing one is scheduled first, so the
       // second shows that the remaining due calls still run.
       engine.call_later(engine.scene_root(), 0, [] { throw std::runtime_error("boom"); });
       engine.call_later(engine.scene_root(), 0, [&events] { events.push_back("survivor"); });
     },
     "a timed call on 'one' threw: boom"},
    {"Routine", [](SceneObject&, Events&) {},
     [](RuntimeEngine& engine, Events& events) {
       engine.start_routine(engine.scene_root(), throw_after_a_frame());
       // 0.1 seconds lies inside the 0.2 the test fast-forwards, and comes after the routine has
       // had its zero-second wait.
       engine.call_later(engine.scene_root(), 0.1f, [&events] { events.push_back("survivor"); });
     },
     "a routine threw: boom"},
    {"ClickListener",
     [](SceneObject& root, Events& events) {
       Button& button = *root.add_child("button", ObjectKind::Button).button();
       // Listeners run in the order added, so the throwing one has to be added first for the other
       // to prove anything.
       button.add_click_listener([] { throw std::runtime_error("boom"); });
       button.add_click_listener([&events] { events.push_back("survivor"); });
     },
     [](RuntimeEngine& engine, Events&) { engine.click(*engine.find_object("button")); },
     "a click listener on 'button' threw: boom"},
};

class EngineFailureTest : public EngineTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EngineFailureTest, IsLoggedWithItsMessageAndTheRunGoesOn) {
  const FailureCase& failure = GetParam();
  add_scene("one", [&](SceneObject& root) { failure.build(root, events_); });
  // Building, creating and starting happen in here, so the OnCreate, OnStart and SceneBuilder rows
  // have already thrown when provoke is called.
  RuntimeEngine& engine = start("one");
  failure.provoke(engine, events_);
  // Timed calls depend on the test's clock, which has to move for them to fall due.
  fast_forward(engine, clock_, 0.2);

  EXPECT_TRUE(log_.has_error_containing(failure.logged)) << ::testing::PrintToString(log_.lines());
  EXPECT_TRUE(std::any_of(events_.begin(), events_.end(), [](const std::string& event) {
    // A prefix, because recorder components write "survivor:" and a step while the listeners and
    // timed calls write plain "survivor".
    return event.starts_with("survivor");
  })) << "what comes after the failure still ran";
}

INSTANTIATE_TEST_SUITE_P(Engine, EngineFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(EngineTest, AClickWhoseListenerThrowsSaysSoWithTheFirstMessage) {
  add_scene("one", [&](SceneObject& root) {
    Button& button = *root.add_child("save", ObjectKind::Button).button();
    button.add_click_listener([] { throw std::runtime_error("database or disk is full"); });
    button.add_click_listener([] { throw std::runtime_error("second"); });
    root.add_child("fine", ObjectKind::Button).button()->add_click_listener([] {});
  });
  RuntimeEngine& engine = start("one");
  std::string failure;
  // Both listeners throw, yet the caller is given the first message; the second does not replace
  // it.
  EXPECT_EQ(engine.click(*engine.find_object("save"), &failure), ClickResult::Failed);
  EXPECT_EQ(failure, "database or disk is full");
  // Emptied so that the check after the next click shows that a successful click leaves no failure
  // text.
  failure.clear();
  EXPECT_EQ(engine.click(*engine.find_object("fine"), &failure), ClickResult::Clicked);
  EXPECT_EQ(failure, "");
}

TEST_F(EngineTest, ComponentWhoseFrameStepThrowsStillGetsLaterFrames) {
  int frames_seen = 0;
  class Flaky : public Component {
   public:
    explicit Flaky(int& seen) : seen_(seen) {}
    void on_frame() override {
      // Counts before throwing, so the failed frame is included: three frames give 3 although the
      // first one threw. A component dropped after its failure would leave the count at 1.
      if (++seen_ == 1) throw std::runtime_error("first frame fails");
    }

   private:
    int& seen_;
  };
  add_scene("one", [&](SceneObject& root) { root.add_component<Flaky>(frames_seen); });
  start("one");
  frames(3);
  EXPECT_EQ(frames_seen, 3);
}

TEST_F(EngineTest, MissingServiceAccessorsSayWhichServiceIsMissing) {
  add_scene("one", [](SceneObject&) {});
  // Built directly, with no services and without being started, since the accessors alone are
  // under test.
  RuntimeEngine engine(EngineServices{}, clock_, scenes_);
  auto message_of = [](auto&& call) {
    try {
      call();
    } catch (const std::logic_error& error) {
      return std::string(error.what());
    }
    // Returned when nothing was thrown; it contains none of the service names, so the checks below
    // then fail. An exception that is not a std::logic_error passes through and fails the test by
    // itself.
    return std::string("no error");
  };
  EXPECT_NE(message_of([&] { engine.store(); }).find("KeyValueStore"), std::string::npos);
  EXPECT_NE(message_of([&] { engine.log(); }).find("Log"), std::string::npos);
  EXPECT_NE(message_of([&] { engine.http(); }).find("HttpClient"), std::string::npos);
  EXPECT_NE(message_of([&] { engine.java(); }).find("JavaBridge"), std::string::npos);
}

}  // namespace
}  // namespace tvremote::engine_test
