/*
 * Exercises a gateway that takes calls without blocking and answers them through callbacks, while
 * it publishes each new state of the screen as a snapshot with a version and JSON text. Tests post
 * a call, then run frames until its answer or the wanted snapshot has arrived; finish() answers
 * whatever is still pending. The central rule is order: the snapshot that shows an action's effect
 * is published before the action's answer, and the snapshot listener is told after it. Overlay and
 * remote-state hooks are supplied by local gateways that share the fixture's engine.
 */
#include "app/gateway/engine_gateway.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fakes/memory_store.hpp"
#include "fakes/virtual_clock.hpp"
#include "runtime/engine/runtime_engine.hpp"
#include "runtime/java/toast_layer.hpp"
#include "runtime/os/runtime_log.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

// The engine runs frame by frame on this thread, as the main loop would; changes from other
// threads post their builds to it, so frames go on until what a test waits for has happened.
constexpr int kWatchdogFrames = 2000;

// A call whose answer the test reads. Answers come on this thread (in a frame, or in finish()).
template <class T>
struct Recorded {
  // Empty means not answered yet, which differs from an answer that holds an error. The slot is
  // shared with the callback, so an answer that comes after this object is gone still has
  // somewhere to go.
  std::shared_ptr<std::optional<Expected<T>>> answer =
      std::make_shared<std::optional<Expected<T>>>();
  // The callback copies the pointer above, so `answer` has to be declared, and thereby
  // initialised, first.
  AppCallPtr<T> call = std::make_shared<AppCall<T>>(
      [answer = answer](Expected<T> value) { answer->emplace(std::move(value)); });
};

class EngineGatewayTest : public ::testing::Test {
 protected:
  // No frame runs here, so a test that needs the first snapshot has to wait for it.
  EngineGatewayTest() { engine_.start("room"); }

  // Runs frames until `done` holds; false when it never did.
  template <class Done>
  bool frames_until(Done done) {
    // The condition is tested before each frame, so one that already holds costs no frame, and
    // once more after the last frame.
    for (int frame = 0; frame < kWatchdogFrames; ++frame) {
      if (done()) return true;
      clock_.advance(kFrameSeconds);
      engine_.run_frame();
      // The pause gives other threads time to finish work and post it back; without it 2000 frames
      // could pass too quickly for them.
      std::this_thread::sleep_for(100us);
    }
    return done();
  }

  // Null until the first snapshot has been published.
  SnapshotPtr latest() { return gateway_.snapshots().latest(); }
  // True once the published snapshot has caught up with the engine's state version; a change makes
  // it false until the next one is out.
  bool published_current() {
    return latest() != nullptr && latest()->version() == engine_.state_version().current();
  }
  // Needs a published snapshot, since the pointer is not checked; tests wait for
  // published_current() first.
  nlohmann::json latest_json() { return nlohmann::json::parse(latest()->json()); }
  std::string counter() { return engine_.find_object("counter")->label()->text(); }

  // Moved by hand only; the frames advance clock_, which toasts do not read.
  double toast_time_ = 0;
  MemoryStore store_;
  RuntimeLog log_{std::make_shared<spdlog::sinks::null_sink_mt>()};
  ToastLayer toasts_{[this] { return toast_time_; }};
  VirtualClock clock_;
  RuntimeEngine engine_{
      EngineServices{.store = &store_, .log = &log_},
      clock_,
      {{"room", [](SceneObject& root) {
          TextLabel& counter = *root.add_child("counter", ObjectKind::Label).label();
          counter.set_text("0");
          // The listener holds a reference to the label, so the label must outlive the button's
          // clicks.
          root.add_child("countBtn", ObjectKind::Button).button()->add_click_listener([&counter] {
            counter.set_text(std::to_string(std::stoi(counter.text()) + 1));
          });
        }}}};
  EngineGateway gateway_{engine_, toasts_, log_, 50ms};
};

TEST_F(EngineGatewayTest, EveryChangeIsPublishedOnceWithItsText) {
  ASSERT_TRUE(frames_until([&] { return published_current(); }));
  const SnapshotPtr first = latest();
  EXPECT_EQ(latest_json().at("scene"), "room");
  for (int frame = 0; frame < 5; ++frame) engine_.run_frame();
  // The pointers are compared, not the contents, so rebuilding an identical snapshot would fail
  // too.
  EXPECT_EQ(latest(), first) << "no change, no new snapshot";

  // The label is changed directly, not through the gateway, so the gateway has to pick up changes
  // that it did not cause.
  engine_.find_object("counter")->label()->set_text("7");
  ASSERT_TRUE(frames_until([&] { return published_current(); }));
  EXPECT_NE(latest(), first);
  EXPECT_THAT(std::string(latest()->json()), HasSubstr(R"("text":"7")"));
}

TEST_F(EngineGatewayTest, AClickIsAnsweredWithAVersionAlreadyPublished) {
  Recorded<ClickReply> click;
  gateway_.click("countBtn", click.call);
  ASSERT_TRUE(frames_until([&] { return click.answer->has_value(); }));
  ASSERT_TRUE(click.answer->value().ok()) << click.answer->value().error();
  EXPECT_EQ(click.answer->value()->outcome, ClickOutcome::Clicked);
  // No frame runs between the answer and this check, so the snapshot with the click's effect must
  // already be out.
  EXPECT_EQ(latest()->version(), click.answer->value()->version);
  EXPECT_THAT(std::string(latest()->json()), HasSubstr(R"("text":"1")"));

  Recorded<ClickReply> unknown;
  gateway_.click("noSuchBtn", unknown.call);
  ASSERT_TRUE(frames_until([&] { return unknown.answer->has_value(); }));
  // An unknown name is a normal answer with its own outcome, not an error of the call.
  EXPECT_EQ(unknown.answer->value()->outcome, ClickOutcome::UnknownObject);
}

TEST_F(EngineGatewayTest, TheServerHearsOfAClicksSnapshotAfterItsAnswer) {
  // The first snapshot is awaited before the listener is set, so that its notice does not end up
  // in the recorded order.
  ASSERT_TRUE(frames_until([&] { return published_current(); }));
  // Both come on this thread, the loop's.
  std::vector<std::string> order;
  gateway_.snapshots().set_listener([&order] { order.push_back("told"); });
  gateway_.click("countBtn", std::make_shared<AppCall<ClickReply>>(
                                 [&order](Expected<ClickReply>) { order.push_back("answered"); }));
  ASSERT_TRUE(frames_until([&] { return order.size() >= 2; }));
  // The listener refers to the local `order`, which dies before the fixture's gateway, so it is
  // removed here.
  gateway_.snapshots().set_listener({});
  EXPECT_EQ(order, (std::vector<std::string>{"answered", "told"}));
}

TEST_F(EngineGatewayTest, ACallAbandonedBeforeTheLoopTookItIsNeverDone) {
  Recorded<ClickReply> late;
  gateway_.click("countBtn", late.call);
  // abandon() returns true because no frame has run and the loop has not yet taken the call. From
  // then on the click must neither happen nor be answered.
  ASSERT_TRUE(late.call->abandon());
  for (int frame = 0; frame < 5; ++frame) engine_.run_frame();
  EXPECT_EQ(counter(), "0");
  EXPECT_FALSE(late.answer->has_value());
}

TEST_F(EngineGatewayTest, AToastGoingOffTheScreenIsAChange) {
  toasts_.show("Hello ", ToastLength::Short);
  ASSERT_TRUE(frames_until([&] { return published_current(); }));
  ASSERT_EQ(latest_json().at("toasts").size(), 1u);
  EXPECT_EQ(latest_json().at("toasts")[0].at("text"), "Hello ");

  // No version is bumped by the test; the gateway has to see the expiry and publish a snapshot
  // without the toast.
  toast_time_ = kShortToastSeconds;
  ASSERT_TRUE(frames_until([&] { return latest_json().at("toasts").empty(); }))
      << "the snapshot still shows the toast";
}

TEST_F(EngineGatewayTest, OnceTheLoopHasEndedTheLastScreenIsPublishedAndActionsAreRefused) {
  ASSERT_TRUE(frames_until([&] { return published_current(); }));
  Recorded<std::uint64_t> waiting;  // taken, its answer due in a frame that never comes
  gateway_.press_back(waiting.call);
  // A single frame lets the loop take the call but leaves its answer outstanding, so that finish()
  // has a pending call to settle.
  engine_.run_frame();
  const std::uint64_t before = latest()->version();
  engine_.device().quit();
  gateway_.finish();

  EXPECT_GT(latest()->version(), before);
  EXPECT_TRUE(latest()->quit());
  // finish() must settle the pending call with an error, or its caller would wait forever.
  ASSERT_TRUE(waiting.answer->has_value());
  EXPECT_EQ(waiting.answer->value().error(), "the app has ended");
  Recorded<ClickReply> click;
  gateway_.click("countBtn", click.call);
  // No frame has run since the call, so the refusal came from within click() itself.
  ASSERT_TRUE(click.answer->has_value()) << "refused at once";
  EXPECT_EQ(click.answer->value().error(), "the app has ended");
  engine_.run_frame();
  EXPECT_EQ(counter(), "0");
}

TEST_F(EngineGatewayTest, OverlaysComeFromTheirOwnerWhoHandlesTheirActions) {
  std::vector<std::string> actions;
  std::vector<OverlayView> shown = {{{"id", "ad-1"}, {"kind", "ad"}}};
  EngineGateway gateway(
      engine_, toasts_, log_, 50ms,
      {.overlays = OverlayHooks{
           .list = [&shown] { return shown; },
           .act =
               [&](const std::string& id, OverlayAction action) {
                 actions.push_back(id + (action == OverlayAction::Close ? " close" : " click"));
                 // An unknown id leaves the list and version alone, so ad-1 is still open for the
                 // second call.
                 if (id != "ad-1") return OverlayOutcome::UnknownOverlay;
                 shown.clear();
                 // The hook changes a list that the engine does not own, so it raises the version
                 // itself to get a new snapshot published.
                 engine_.state_version().bump();
                 return OverlayOutcome::Done;
               }}});
  // Gives JSON null while nothing is published, which the wait below tells apart from an empty
  // array of overlays.
  const auto overlays = [&gateway] {
    const SnapshotPtr snapshot = gateway.snapshots().latest();
    return snapshot ? nlohmann::json::parse(snapshot->json()).at("overlays") : nlohmann::json();
  };
  ASSERT_TRUE(frames_until([&] { return !overlays().is_null(); }));
  // The hook supplied only id and kind; the gateway adds covered_by, null for an overlay with
  // nothing above it.
  EXPECT_EQ(overlays(), nlohmann::json::parse(R"([{"id":"ad-1","kind":"ad","covered_by":null}])"));

  // Both calls are posted before any frame runs, so the recorded actions also show that they are
  // handled in the order they came.
  Recorded<OverlayReply> unknown;
  gateway.act_on_overlay("ad-9", OverlayAction::Click, unknown.call);
  Recorded<OverlayReply> closed;
  gateway.act_on_overlay("ad-1", OverlayAction::Close, closed.call);
  ASSERT_TRUE(frames_until([&] { return closed.answer->has_value(); }));
  EXPECT_EQ(unknown.answer->value()->outcome, OverlayOutcome::UnknownOverlay);
  EXPECT_EQ(closed.answer->value()->outcome, OverlayOutcome::Done);
  EXPECT_EQ(actions, (std::vector<std::string>{"ad-9 click", "ad-1 close"}));
  EXPECT_TRUE(overlays().empty()) << "published before the answer";
  EXPECT_EQ(gateway.snapshots().latest()->version(), closed.answer->value()->version);

  // The fixture's gateway has no overlay hooks, so it reports the id as unknown instead of failing
  // the call.
  Recorded<OverlayReply> without_owner;
  gateway_.act_on_overlay("ad-1", OverlayAction::Close, without_owner.call);
  ASSERT_TRUE(frames_until([&] { return without_owner.answer->has_value(); }));
  EXPECT_EQ(without_owner.answer->value()->outcome, OverlayOutcome::UnknownOverlay);
}

TEST_F(EngineGatewayTest, TheRemotesStateIsReadOnTheMainThreadAndDefaultsWithoutAReader) {
  const std::thread::id main_thread = std::this_thread::get_id();
  std::thread::id read_on;
  EngineGateway gateway(engine_, toasts_, log_, 50ms, GatewayHooks{.read_state = [&read_on] {
                          read_on = std::this_thread::get_id();
                          return RemoteState{2, 4, "capture /tmp/ir.txt", true, 0};
                        }});
  Recorded<RemoteState> read;
  // The request comes from another thread, which is joined before any frame runs. Had the hook
  // been called directly in remote_state(), read_on would hold that thread's id.
  std::thread([&] { gateway.remote_state(read.call); }).join();
  ASSERT_TRUE(frames_until([&] { return read.answer->has_value(); }));
  EXPECT_EQ(read_on, main_thread);
  const RemoteState& state = *read.answer->value();
  // The hook returned version 0 and the gateway puts in its own, so this line compares the other
  // fields and the next one checks the version.
  EXPECT_EQ(state, (RemoteState{2, 4, "capture /tmp/ir.txt", true, state.version}));
  EXPECT_EQ(state.version, gateway.snapshots().latest()->version());

  // With no reader hook the call still succeeds, with a default state that cannot send.
  Recorded<RemoteState> plain;
  gateway_.remote_state(plain.call);
  ASSERT_TRUE(frames_until([&] { return plain.answer->has_value(); }));
  EXPECT_EQ(plain.answer->value()->emitter, "none");
  EXPECT_FALSE(plain.answer->value()->can_send);
}

// The second tap of a double tap on an ad's ✕ lands where the ad was: refused for a moment.
TEST_F(EngineGatewayTest, ALayerCoversTheSceneAndTheOverlaysUnderItUntilItCloses) {
  std::vector<OverlayView> shown = {{{"id", "ad-1"}, {"kind", "ad"}},
                                    {{"id", "ad-2"}, {"kind", "ad"}}};
  // Closing takes two steps: the overlay leaves the owner's list, and its layer leaves the
  // engine's stack so that it stops covering what lies below.
  const auto close = [&](const std::string& id) {
    std::erase_if(shown, [&id](const OverlayView& view) { return view.at("id") == id; });
    engine_.screen_layers().close(id);
  };
  // Only ad-2 is opened as a layer; ad-1 is merely listed, which puts it under ad-2 together with
  // the scene.
  engine_.screen_layers().open("ad-2", [&] { close("ad-2"); });
  EngineGateway gateway(
      engine_, toasts_, log_, 50ms,
      {.overlays = OverlayHooks{.list = [&shown] { return shown; },
                                .act =
                                    [&](const std::string& id, OverlayAction action) {
                                      if (action == OverlayAction::Close) close(id);
                                      return OverlayOutcome::Done;
                                    }}});
  // EXPECT is used because ASSERT needs a function that returns void, and this lambda returns the
  // reply.
  const auto click = [&](const char* name) {
    Recorded<ClickReply> reply;
    gateway.click(name, reply.call);
    EXPECT_TRUE(frames_until([&] { return reply.answer->has_value(); }));
    return *reply.answer->value();
  };
  const auto act = [&](const char* id, OverlayAction action) {
    Recorded<OverlayReply> reply;
    gateway.act_on_overlay(id, action, reply.call);
    EXPECT_TRUE(frames_until([&] { return reply.answer->has_value(); }));
    return *reply.answer->value();
  };

  ClickReply covered = click("countBtn");
  EXPECT_EQ(covered.outcome, ClickOutcome::Covered);
  EXPECT_EQ(covered.covered_by, "ad-2");
  // The hook can only return Done, so Covered must have been decided by the gateway.
  const OverlayReply under = act("ad-1", OverlayAction::Click);
  EXPECT_EQ(under.outcome, OverlayOutcome::Covered) << "ad-1 lies under the layer ad-2";
  EXPECT_EQ(under.covered_by, "ad-2");

  EXPECT_EQ(counter(), "0");

  // The covering layer itself can be acted on. Once it is closed, the same click on countBtn and
  // the same action on ad-1 go through, and the counter rises from 0 to 1.
  EXPECT_EQ(act("ad-2", OverlayAction::Close).outcome, OverlayOutcome::Done);
  EXPECT_EQ(click("countBtn").outcome, ClickOutcome::Clicked);
  EXPECT_EQ(act("ad-1", OverlayAction::Click).outcome, OverlayOutcome::Done);
  EXPECT_EQ(counter(), "1");
}

}  // namespace
}  // namespace tvremote
