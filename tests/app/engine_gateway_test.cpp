/*
 * Exercises a gateway whose calls block their thread until the engine's loop answers in a frame,
 * or until a timeout. The fixture owns the engine and runs its frames by hand, so a test decides
 * whether a call can be served: through answered() frames run while another thread waits, and a
 * direct call gets no frame at all. Direct calls therefore show what is answered from the kept
 * snapshot, what times out and what is refused after finish(). The state version and the toast
 * time decide whether the kept snapshot may still be used.
 */
#include "app/engine_gateway.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "fakes/memory_store.hpp"
#include "fakes/virtual_clock.hpp"
#include "runtime/runtime_engine.hpp"
#include "runtime/runtime_log.hpp"
#include "runtime/toast_layer.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

// The engine runs frame by frame on this thread; the gateway's callers are other threads, as
// the server's are. A call that nobody answers gives up after kAnswerTimeout.
constexpr auto kAnswerTimeout = 20ms;
// Each frame waits at most 1 ms for the answer, so the loop gives up after roughly a second of
// waiting.
constexpr int kWatchdogFrames = 1000;

// The gateway is declared last and so destroyed first, before the engine, toasts and log it was
// given.
class EngineGatewayTest : public ::testing::Test {
 protected:
  EngineGatewayTest() {
    engine_.start("room");
    engine_.run_frame();
  }

  // Runs `call` on another thread and frames here until it has its answer.
  template <class Call>
  auto answered(Call call) {
    // The async policy forces a real thread. A deferred call would not start until get(), when no
    // more frames run.
    auto result = std::async(std::launch::async, call);
    for (int frame = 0;
         frame < kWatchdogFrames && result.wait_for(1ms) != std::future_status::ready; ++frame) {
      clock_.advance(kFrameSeconds);
      engine_.run_frame();
    }
    // get() blocks if the watchdog ran out first, and it also rethrows an exception thrown by the
    // call.
    return result.get();
  }

  std::string counter() { return engine_.find_object("counter")->label()->text(); }

  // Toast time is set by hand and is separate from clock_, so running frames never makes a toast
  // expire.
  double toast_time_ = 0;
  MemoryStore store_;
  RuntimeLog log_{std::make_shared<spdlog::sinks::null_sink_mt>()};
  ToastLayer toasts_{[this] { return toast_time_; }};
  VirtualClock clock_;
  RuntimeEngine engine_{
      EngineServices{.store = &store_, .log = &log_},
      clock_,
      {{"room", [](SceneObject& root) {
          // The click listener keeps a reference to this label, so the label has to live as long
          // as the button can be clicked.
          TextLabel& counter = *root.add_child("counter", ObjectKind::Label).label();
          counter.set_text("0");
          root.add_child("countBtn", ObjectKind::Button).button()->add_click_listener([&counter] {
            counter.set_text(std::to_string(std::stoi(counter.text()) + 1));
          });
        }}}};
  EngineGateway gateway_{engine_, toasts_, log_, kAnswerTimeout};
};

TEST_F(EngineGatewayTest, ACallThatTheLoopDoesNotTakeInTimeIsDropped) {
  const Expected<ClickReply> late = gateway_.click("countBtn");  // no frame runs meanwhile
  ASSERT_FALSE(late.ok());
  EXPECT_THAT(late.error(), HasSubstr("did not answer within 20 ms"));
  // This frame would carry out the click if the timed-out call were still queued.
  engine_.run_frame();
  EXPECT_EQ(counter(), "0") << "a refused click must not happen later";

  const Expected<ClickReply> clicked = answered([&] { return gateway_.click("countBtn"); });
  ASSERT_TRUE(clicked.ok()) << clicked.error();
  EXPECT_EQ(clicked->outcome, ClickOutcome::Clicked);
  EXPECT_EQ(counter(), "1");
}

TEST_F(EngineGatewayTest, AnUnchangedScreenIsAnsweredWithoutTheLoop) {
  const Expected<Snapshot> first = answered([&] { return gateway_.snapshot(); });
  ASSERT_TRUE(first.ok()) << first.error();
  // No frame runs now, so only the kept snapshot can answer.
  const Expected<Snapshot> again = gateway_.snapshot();
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again->version, first->version);

  // Nothing on the screen differs; the raised version alone makes the kept snapshot stale. With no
  // frame running, the next call can only time out.
  engine_.state_version().bump();
  EXPECT_FALSE(gateway_.snapshot().ok()) << "a changed screen needs a fresh look";
}

TEST_F(EngineGatewayTest, AToastGoingOffTheScreenIsAChange) {
  toasts_.show("Hello ", ToastLength::Short);
  const Expected<Snapshot> shown = answered([&] { return gateway_.snapshot(); });
  ASSERT_TRUE(shown.ok()) << shown.error();
  ASSERT_EQ(shown->toasts.size(), 1u);
  EXPECT_EQ(shown->toasts[0].text, "Hello ");
  EXPECT_TRUE(gateway_.snapshot().ok());

  // Only time passes here and the test bumps no version, so the gateway must notice by itself that
  // the toast has expired.
  toast_time_ = kShortToastSeconds;
  EXPECT_FALSE(gateway_.snapshot().ok()) << "the kept snapshot still shows the toast";
  const Expected<Snapshot> gone = answered([&] { return gateway_.snapshot(); });
  ASSERT_TRUE(gone.ok()) << gone.error();
  EXPECT_TRUE(gone->toasts.empty());
}

TEST_F(EngineGatewayTest, OnceTheLoopHasEndedTheLastScreenStaysAndActionsAreRefused) {
  const std::uint64_t before = engine_.state_version().current();
  engine_.device().quit();
  gateway_.finish();
  // Two separate bumps are required: from 5, the quit gives at least 6 and the finish at least 7,
  // which is greater than 5 + 1.
  EXPECT_GT(engine_.state_version().current(), before + 1) << "the quit, then the finish";

  const Expected<Snapshot> last = gateway_.snapshot();
  ASSERT_TRUE(last.ok()) << last.error();
  EXPECT_TRUE(last->quit);
  // Both calls are made on this thread with no frame running. The exact error text shows a
  // refusal, not a timeout.
  for (const Expected<std::uint64_t>& refused :
       {gateway_.press_back(), gateway_.set_paused(true)}) {
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "the app has ended");
  }
  EXPECT_FALSE(gateway_.click("countBtn").ok());
  // A click queued in spite of the refusal would take effect in this frame.
  engine_.run_frame();
  EXPECT_EQ(counter(), "0");
}

}  // namespace
TEST_F(EngineGatewayTest, OverlaysComeFromTheirOwnerWhoHandlesTheirActions) {
  std::vector<std::string> actions;
  // Both hooks refer to this list, which is declared before the gateway so that it outlives it.
  std::vector<OverlayView> shown = {{{"id", "ad-1"}, {"kind", "ad"}}};
  EngineGateway gateway(
      engine_, toasts_, log_, kAnswerTimeout,
      OverlayHooks{.list = [&shown] { return shown; },
                   .act =
                       [&](const std::string& id, OverlayAction action) {
                         actions.push_back(id +
                                           (action == OverlayAction::Close ? " close" : " click"));
                         // An unknown id returns before the list or the version is touched, so the
                         // overlay is still there for the close that follows.
                         if (id != "ad-1") return OverlayOutcome::UnknownOverlay;
                         shown.clear();
                         // The list belongs to the test, so this bump is what marks the kept
                         // snapshot as outdated after the close.
                         engine_.state_version().bump();
                         return OverlayOutcome::Done;
                       }});

  const Expected<Snapshot> before = answered([&] { return gateway.snapshot(); });
  ASSERT_TRUE(before.ok()) << before.error();
  EXPECT_EQ(before->overlays, shown);

  const Expected<OverlayReply> unknown =
      answered([&] { return gateway.act_on_overlay("ad-9", OverlayAction::Click); });
  ASSERT_TRUE(unknown.ok()) << unknown.error();
  EXPECT_EQ(unknown->outcome, OverlayOutcome::UnknownOverlay);
  const Expected<OverlayReply> closed =
      answered([&] { return gateway.act_on_overlay("ad-1", OverlayAction::Close); });
  ASSERT_TRUE(closed.ok()) << closed.error();
  EXPECT_EQ(closed->outcome, OverlayOutcome::Done);
  EXPECT_EQ(actions, (std::vector<std::string>{"ad-9 click", "ad-1 close"}));

  const Expected<Snapshot> after = answered([&] { return gateway.snapshot(); });
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_TRUE(after->overlays.empty()) << "the closed overlay must not come from a cached snapshot";
  // The version may have moved on since the reply, but a snapshot older than the reply would still
  // show the closed overlay.
  EXPECT_GE(after->version, closed->version);

  // The fixture's own gateway was built without overlay hooks, so even an id that the other
  // gateway knew is unknown here.
  const Expected<OverlayReply> without_owner =
      answered([&] { return gateway_.act_on_overlay("ad-1", OverlayAction::Close); });
  ASSERT_TRUE(without_owner.ok()) << without_owner.error();
  EXPECT_EQ(without_owner->outcome, OverlayOutcome::UnknownOverlay);
}

}  // namespace tvremote
