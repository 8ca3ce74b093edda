/*
 * Runs simulated ad SDKs inside a real engine on a virtual clock and checks what the app would
 * notice: callbacks, readiness, log lines and overlays on the screen. A fixture builds the
 * networks, a small scene and the engine, and its ad factories turn callbacks into strings in one
 * shared list. A load ends after its latency in virtual time, its event arrives a frame later, and
 * a shown ad becomes a board entry that tests click or close by id. start() must come before the
 * other helpers, because it creates the networks and the engine they use. The last test needs no
 * engine and checks the seeded fill draws alone.
 */
#include "runtime/sim/sim_ad_networks.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fakes/virtual_time.hpp"
#include "runtime/engine/engine_test_support.hpp"
#include "runtime/sim/engine_sim_host.hpp"

namespace tvremote {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Events = std::vector<std::string>;
using nlohmann::ordered_json;

// Notes every back key the screens see.
class BackWatcher : public Component {
 public:
  explicit BackWatcher(Events& events) : events_(events) {}
  void on_frame() override {
    // Sees only presses that get through to the scene. A press that closes a full-screen ad leaves
    // no entry, which is how a test tells the two apart.
    if (engine().back_key_went_down()) events_.push_back("screen saw back");
  }

 private:
  // Refers to the fixture's list, which is declared before the engine and so outlives this
  // component.
  Events& events_;
};

// The simulated networks in an engine on a virtual clock: a scene with a button ("key"), an
// object ads can be registered with ("owner") and one that sees the back key.
class SimNetworksTest : public ::testing::Test {
 protected:
  // Builds in dependency order: the networks, the scene that the engine will open, then the engine
  // holding pointers to the networks. To call it twice in one test, first reset the engine and
  // clear the scenes; otherwise replacing ads_ would destroy networks the old engine still points
  // to.
  void start(const SimSettings& settings = {}) {
    ads_ = std::make_unique<SimAdNetworks>(host_, settings);
    scenes_.emplace("room", [this](SceneObject& root) {
      root.add_child("key", ObjectKind::Button).button()->add_click_listener([this] {
        events_.push_back("key clicked");
      });
      root.add_child("owner");
      root.add_component<BackWatcher>(events_);
    });
    // Only the ad services are supplied. They are plain pointers, and ads_ keeps ownership of what
    // they point to.
    engine_ = std::make_unique<RuntimeEngine>(
        EngineServices{.store = nullptr,
                       .log = nullptr,
                       .http = nullptr,
                       .java = nullptr,
                       .json = nullptr,
                       .admob = &ads_->admob(),
                       .audience_network = &ads_->audience_network(),
                       .ironsource = &ads_->ironsource()},
        clock_, scenes_);
    // The networks were given the host before an engine existed, so it is connected here, ahead of
    // the scene's start.
    host_.attach(engine_.get(), &log_);
    engine_->start("room");
  }

  void advance(double seconds) { fast_forward(*engine_, clock_, seconds); }
  // Runs a single frame, enough to deliver events that the step before it left waiting.
  void frame() { run_frame_after(*engine_, clock_, kFrameSeconds); }
  // The name must belong to an object in the running scene, since the result is dereferenced
  // directly. After a test destroys "owner", it must not ask for it again.
  SceneObject& object(const char* name) { return *engine_->find_object(name); }
  SimOverlayBoard& board() { return ads_->board(); }
  // Hands over the events gathered so far and leaves an empty list, so each expectation covers
  // only what came after the previous call. The list object itself stays in place, which keeps
  // BackWatcher's reference valid.
  Events take_events() { return std::exchange(events_, {}); }

  // The handlers capture the fixture, and the caller owns the ad. Held as a local in a test body,
  // the ad is gone before the fixture's networks are.
  std::unique_ptr<AdmobInterstitial> admob_interstitial(const char* unit = "unit/inter") {
    auto ad = ads_->admob().create_interstitial(unit);
    ad->set_events(
        {.loaded = [this] { events_.push_back("loaded"); },
         .failed_to_load =
             [this](const AdmobLoadError& e) { events_.push_back("failed " + e.message); },
         .opening = [this] { events_.push_back("opening"); },
         .closed = [this] { events_.push_back("closed"); }});
    return ad;
  }

  // The load-failure handler is left empty, so a "failed" entry from this ad can only mean that
  // showing it failed.
  std::unique_ptr<AdmobRewardedAd> admob_rewarded() {
    auto ad = ads_->admob().create_rewarded("unit/reward");
    ad->set_events({.loaded = [this] { events_.push_back("loaded"); },
                    .failed_to_load = {},
                    .opening = [this] { events_.push_back("opening"); },
                    .failed_to_show =
                        [this](const AdmobAdError& e) { events_.push_back("failed " + e.message); },
                    .earned_reward =
                        [this](const AdmobReward& r) {
                          // std::to_string writes a floating-point amount with six decimals, so a
                          // reward of 10 reads "earned 10.000000 Reward".
                          events_.push_back("earned " + std::to_string(r.amount) + " " + r.type);
                        },
                    .closed = [this] { events_.push_back("closed"); }});
    return ad;
  }

  // Does not register the ad with an object. Callers must do that themselves if they expect
  // events, and one test leaves it out on purpose.
  std::unique_ptr<AudienceNetworkInterstitial> fb_interstitial() {
    auto ad = ads_->audience_network().create_interstitial("1_2");
    ad->set_events({.loaded = [this] { events_.push_back("loaded"); },
                    .failed = [this](const std::string& e) { events_.push_back("failed " + e); },
                    .impression = [this] { events_.push_back("impression"); },
                    .clicked = [this] { events_.push_back("clicked"); },
                    .closed = [this] { events_.push_back("closed"); }});
    return ad;
  }

  VirtualClock clock_;
  engine_test::RecordingLog log_;
  // Declared ahead of ads_, which is constructed with it, so it is destroyed after the networks.
  EngineSimHost host_;
  std::unique_ptr<SimAdNetworks> ads_;
  SceneRegistry scenes_;
  Events events_;
  // Last: its objects go before the networks they hold ads of.
  std::unique_ptr<RuntimeEngine> engine_;
};

// Gives every network and format the same fill and leaves the other settings at their defaults.
// With 1.0 or 0.0 the result of a load does not hang on a random draw.
SimSettings with_fill(double fill) {
  SimSettings settings;
  for (SimNetwork network : kSimNetworks) {
    for (SimFormat format : kSimFormats) settings.at(network, format).fill = fill;
  }
  return settings;
}

// A load's line is detail for finding faults: made only when the log keeps debug lines.
TEST_F(SimNetworksTest, ALoadIsLoggedAtDebugLevelOnly) {
  // Both passes share one log object. The quiet pass goes first, so a line written by the other
  // pass cannot be counted against it.
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    // The engine goes before start() replaces the networks it points to, and the scenes are
    // cleared so that "room" can be registered again. On the first pass both are still empty.
    engine_.reset();
    scenes_.clear();
    log_.keeps_debug = debug;
    // A fill of 0 fixes the outcome, and with it the exact text of the line searched for below.
    start(with_fill(0.0));
    auto ad = admob_interstitial();
    ad->load();
    advance(1.0);
    const std::vector<std::string> lines = log_.lines();
    const auto loads =
        std::ranges::count(lines, "debug: [sim admob] interstitial unit/inter: no fill");
    EXPECT_EQ(loads, debug ? 1 : 0) << ::testing::PrintToString(lines);
  }
}

TEST_F(SimNetworksTest, ALoadEndsAfterItsLatencyFilledOrNot) {
  for (const double fill : {1.0, 0.0}) {
    SCOPED_TRACE(fill);
    events_.clear();
    engine_.reset();
    scenes_.clear();
    start(with_fill(fill));
    auto ad = admob_interstitial();
    ad->load();
    // The latency in force is 0.8 s: 0.79 s stops just short of it, and the next 0.01 s reaches
    // it.
    advance(0.79);
    EXPECT_THAT(take_events(), IsEmpty());
    EXPECT_FALSE(ad->is_loaded());
    advance(0.01);  // the load ends in this frame; its event comes with the next one
    EXPECT_THAT(take_events(), IsEmpty()) << "never inside the step that ended the load";
    frame();
    EXPECT_THAT(take_events(), ElementsAre(fill == 1.0 ? "loaded" : "failed No fill"));
    // A load that ended without an ad must leave the object not loaded, even though its event has
    // been delivered.
    EXPECT_EQ(ad->is_loaded(), fill == 1.0);
  }
}

// The pacing holds against a load that was under way when an ad was shown: whether a load fills
// is decided when it ends.
TEST_F(SimNetworksTest, ALoadUnderWayWhenAnAdIsShownEndsInTheShownAdsPacing) {
  start();
  IronSourceSdk& is = ads_->ironsource();
  is.init("abcdef012");
  is.load_interstitial();
  advance(0.5);
  is.load_interstitial();  // asked again while the first is loading
  // The first load began at 0 s and the second at 0.5 s. At 0.9 s the first has made an ad ready
  // while the second is still running; by 1.9 s the second has ended too, and must not have
  // filled.
  advance(0.4);
  ASSERT_TRUE(is.is_interstitial_ready());
  is.show_interstitial();
  ASSERT_EQ(board().list().size(), 1u);
  board().act(board().list().front().at("id").get<std::string>(), OverlayAction::Close);
  advance(1.0);  // the second load ends after the show
  EXPECT_FALSE(is.is_interstitial_ready()) << "a second ad would show within the pacing";
}

// As the SDKs do, a load for an empty unit id fails with the SDK's own error, filled or not.
TEST_F(SimNetworksTest, ALoadForAnEmptyUnitIdFailsAsTheSdkRefusesIt) {
  start();
  auto admob = admob_interstitial("");
  admob->load();
  auto fb = ads_->audience_network().create_interstitial("");
  // Audience Network events need a registered object; without this line the failure would go
  // unheard and the expectation below would miss it.
  fb->register_with(object("owner"));
  fb->set_events({.loaded = [this] { events_.push_back("fb loaded"); },
                  .failed = [this](const std::string& e) { events_.push_back("fb failed " + e); },
                  .impression = {},
                  .clicked = {},
                  .closed = {}});
  fb->load();
  advance(1.0);
  EXPECT_THAT(take_events(),
              ElementsAre("failed Invalid request: the ad unit id is empty",
                          "fb failed Invalid placement id: the placement id is empty"));
  EXPECT_FALSE(admob->is_loaded());
  EXPECT_FALSE(fb->show());
}

TEST_F(SimNetworksTest, EachNetworkAndFormatHasItsOwnLatency) {
  SimSettings settings;
  // The two latencies are set apart so that one step falls between them. At 0.2 s only the
  // interstitial load (100 ms) has ended; at 0.4 s the rewarded one (300 ms) has too, and with
  // fill 0 it reports that nothing is available.
  settings.at(SimNetwork::IronSource, SimFormat::Interstitial).latency_ms = 100;
  settings.at(SimNetwork::IronSource, SimFormat::Rewarded).latency_ms = 300;
  settings.at(SimNetwork::IronSource, SimFormat::Rewarded).fill = 0;
  start(settings);
  IronSourceSdk& is = ads_->ironsource();
  // Subscribing before init is allowed: these handlers still receive the events of loads made
  // after it.
  is.subscribe(object("owner"), IronSourceEvent::InterstitialAdReady,
               [this] { events_.push_back("interstitial ready"); });
  is.subscribe(object("owner"), IronSourceAvailabilityEvent::RewardedVideoAvailabilityChanged,
               [this](bool available) { events_.push_back(available ? "available" : "none"); });
  // Asked for before init, this load brings no event in the next frame. The single "interstitial
  // ready" expected later follows the init below.
  is.load_interstitial();
  frame();
  EXPECT_THAT(take_events(), IsEmpty());
  is.init("abcdef012");
  is.load_interstitial();
  is.load_rewarded_video();
  advance(0.2);
  EXPECT_THAT(take_events(), ElementsAre("interstitial ready"));
  EXPECT_TRUE(is.is_interstitial_ready());
  advance(0.2);
  EXPECT_THAT(take_events(), ElementsAre("none"));
  EXPECT_FALSE(is.is_rewarded_video_available());
}

TEST_F(SimNetworksTest, EventsOfADestroyedAdAreDropped) {
  start();
  auto ad = admob_interstitial("first");
  ad->load();
  advance(0.5);
  // The right-hand side runs first, so the second ad exists before the assignment destroys the
  // first one. For that moment both are alive, and the first's load is dropped only then.
  ad = admob_interstitial("second");  // the first is destroyed with its load
  ad->load();
  // Now at 1.0 s. The first load would have ended at 0.8 s, so silence here shows it was dropped
  // with its ad. The second, begun at 0.5 s, ends at 1.3 s, inside the next step.
  advance(0.5);
  EXPECT_THAT(take_events(), IsEmpty());
  advance(0.4);
  EXPECT_THAT(take_events(), ElementsAre("loaded"));

  // Gone between the end of its load and the delivery of the event.
  auto late = admob_interstitial();
  late->load();
  // Goes frame by frame to stop in the very frame that ends the load, while its event is still
  // waiting; a longer step could deliver it. The limit of 60 ends the loop if the ad never loads,
  // and the assertion then reports it.
  for (int frames = 0; !late->is_loaded() && frames < 60; ++frames) frame();
  ASSERT_TRUE(late->is_loaded());
  late.reset();
  frame();
  EXPECT_THAT(take_events(), IsEmpty());
}

TEST_F(SimNetworksTest, AudienceNetworkEventsNeedALiveRegisteredObject) {
  start();
  auto unregistered = fb_interstitial();
  // Both ads would record the same word, "loaded", so the single entry below means that one of the
  // two events was dropped.
  unregistered->load();
  auto registered = fb_interstitial();
  registered->register_with(object("owner"));
  registered->load();
  advance(1.0);
  EXPECT_THAT(take_events(), ElementsAre("loaded"));

  auto orphan = fb_interstitial();
  orphan->register_with(object("owner"));
  orphan->load();
  // The ad itself stays alive here. Losing the object it was registered with, while the load is
  // under way, is enough to silence it.
  object("owner").destroy();
  advance(1.0);
  EXPECT_THAT(take_events(), IsEmpty());
}

TEST_F(SimNetworksTest, IronSourceEventsReachOnlyLiveSubscribers) {
  start();
  SceneObject& other = engine_->scene_root().add_child("other");
  IronSourceSdk& is = ads_->ironsource();
  is.init("abcdef012");
  is.subscribe(object("owner"), IronSourceEvent::InterstitialAdReady,
               [this] { events_.push_back("owner heard"); });
  is.subscribe(other, IronSourceEvent::InterstitialAdReady,
               [this] { events_.push_back("other heard"); });
  is.load_interstitial();
  // Destroyed after the load was asked for but before it ends, so liveness has to be judged when
  // the event is delivered, not when the load starts.
  other.destroy();
  advance(1.0);
  EXPECT_THAT(take_events(), ElementsAre("owner heard"));
}

// Two users of one SDK (the ad manager and a stand-alone component) each get their own ad
// objects: every event reaches only the handlers of the object it belongs to, and one user's
// ad closing or going away leaves the other's untouched.
TEST_F(SimNetworksTest, TwoUsersOfAnSdkNeverHearEachOthersEvents) {
  start();
  SceneObject& second_owner = engine_->scene_root().add_child("second owner");
  // The handlers copy user instead of referring to it, because they run long after this lambda has
  // returned. The ad is registered before it loads, so its events have an object to go to.
  const auto fb_for = [this](const std::string& user, SceneObject& owner) {
    auto ad = ads_->audience_network().create_interstitial(user + "_fb");
    ad->register_with(owner);
    ad->set_events({.loaded = [this, user] { events_.push_back(user + " fb loaded"); },
                    .failed = {},
                    .impression = [this, user] { events_.push_back(user + " fb impression"); },
                    .clicked = {},
                    .closed = [this, user] { events_.push_back(user + " fb closed"); }});
    ad->load();
    return ad;
  };
  // Takes no scene object, unlike its counterpart above: an AdMob ad delivers events without being
  // registered.
  const auto admob_for = [this](const std::string& user) {
    auto ad = ads_->admob().create_rewarded(user + "/rewarded");
    ad->set_events({.loaded = [this, user] { events_.push_back(user + " admob loaded"); },
                    .failed_to_load = {},
                    .opening = [this, user] { events_.push_back(user + " admob opening"); },
                    .failed_to_show = {},
                    .earned_reward = {},
                    .closed = [this, user] { events_.push_back(user + " admob closed"); }});
    ad->load();
    return ad;
  };
  auto manager_fb = fb_for("manager", object("owner"));
  auto lab_fb = fb_for("lab", second_owner);
  auto manager_admob = admob_for("manager");
  auto lab_admob = admob_for("lab");
  advance(1.5);
  // The order across networks and users is left open; what matters is that each of the four
  // handlers is heard exactly once.
  EXPECT_THAT(take_events(),
              ::testing::UnorderedElementsAre("manager fb loaded", "lab fb loaded",
                                              "manager admob loaded", "lab admob loaded"));

  ASSERT_TRUE(lab_fb->show());
  lab_admob->show();
  frame();
  EXPECT_THAT(take_events(), ElementsAre("lab fb impression", "lab admob opening"));
  ASSERT_EQ(board().list().size(), 2u);
  // Close both of the lab's overlays, topmost first.
  const std::vector<ordered_json> shown = board().list();
  // Walks a copy of the list, because each close removes an entry from the board. Entries stand in
  // the order they were shown, so going backwards takes the topmost first.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    EXPECT_EQ(board().act((*it)["id"].get<std::string>(), OverlayAction::Close),
              OverlayOutcome::Done);
  }
  frame();
  EXPECT_THAT(take_events(), ::testing::UnorderedElementsAre("lab fb closed", "lab admob closed"));

  // The manager's ads are still loaded and still its own.
  lab_fb.reset();
  // The reference is dead after this line and must not be used again.
  second_owner.destroy();
  EXPECT_TRUE(manager_admob->is_loaded());
  // This ad had filled before the lab's ad was shown. Pacing is weighed when a load ends, so it
  // does not hold back an ad that is already loaded.
  ASSERT_TRUE(manager_fb->show());
  frame();
  EXPECT_THAT(take_events(), ElementsAre("manager fb impression"));
}

// Builds the entry the board should list for an ad without a countdown; a timed rewarded ad also
// carries "reward_in_s". ordered_json compares objects in key order, so the keys must stand here
// in the order the board writes them.
ordered_json overlay(const char* id, const char* network, const char* format, const char* unit,
                     const char* position) {
  return {{"id", id},         {"kind", "ad"}, {"network", network},
          {"format", format}, {"unit", unit}, {"position", position}};
}

TEST_F(SimNetworksTest, AShownAdIsAnOverlayThatCoversTheScreenUntilClosed) {
  start();
  auto ad = admob_interstitial();
  ad->load();
  advance(1.0);
  take_events();
  const std::uint64_t before = engine_->state_version().current();
  // The state version must rise within this call, without waiting for a frame, so that anyone
  // watching it learns of the new overlay at once.
  ad->show();
  EXPECT_GT(engine_->state_version().current(), before);
  EXPECT_FALSE(ad->is_loaded()) << "an ad shows once";
  EXPECT_THAT(board().list(),
              ElementsAre(overlay("ad-1", "admob", "interstitial", "unit/inter", "full")));
  frame();
  EXPECT_THAT(take_events(), ElementsAre("opening"));

  // A covered button reports Covered and its listener does not run, so no "key clicked" turns up
  // in the events taken afterwards.
  EXPECT_EQ(engine_->click(object("key")), ClickResult::Covered);
  EXPECT_EQ(engine_->tap_blocked_by(object("key")), "ad-1");
  // The click is accepted but adds no event, as this ad has no click handler, and the overlay
  // stays up for the back key to close.
  EXPECT_EQ(board().act("ad-1", OverlayAction::Click), OverlayOutcome::Done);
  // The first frame uses the press to close the overlay, and the second delivers "closed".
  // BackWatcher ran in both and saw no back key.
  engine_->press_back();
  frame();
  EXPECT_THAT(board().list(), IsEmpty());
  frame();
  EXPECT_THAT(take_events(), ElementsAre("closed")) << "the back key closed the ad, not the screen";

  EXPECT_EQ(engine_->click(object("key")), ClickResult::Clicked);
  engine_->press_back();
  frame();
  EXPECT_THAT(take_events(), ElementsAre("key clicked", "screen saw back"));
}

TEST_F(SimNetworksTest, TheBoardRefusesUnknownIdsAndClosingABanner) {
  start();
  auto fb = fb_interstitial();
  fb->register_with(object("owner"));
  fb->load();
  auto banner = ads_->audience_network().create_banner("1_3", AudienceNetworkBannerSize::Height50);
  banner->register_with(object("owner"));
  banner->set_events(
      {.loaded = {}, .failed = {}, .clicked = [this] { events_.push_back("banner clicked"); }});
  banner->load();
  advance(1.0);
  take_events();
  // Ids are given in the order ads are shown, so the banner becomes ad-1 and the interstitial
  // ad-2.
  ASSERT_TRUE(banner->show(AudienceNetworkAdPosition::Bottom));
  ASSERT_TRUE(fb->show());
  EXPECT_FALSE(fb->show()) << "shown once";
  EXPECT_THAT(board().list(),
              ElementsAre(overlay("ad-1", "audience_network", "banner", "1_3", "bottom"),
                          overlay("ad-2", "audience_network", "interstitial", "1_2", "full")));

  EXPECT_EQ(board().act("ad-9", OverlayAction::Close), OverlayOutcome::UnknownOverlay);
  EXPECT_EQ(board().act("ad-1", OverlayAction::Close), OverlayOutcome::NotClosable);
  // The board acts by id, whatever lies on top: the banner takes this click while the full-screen
  // ad is up.
  EXPECT_EQ(board().act("ad-1", OverlayAction::Click), OverlayOutcome::Done);
  EXPECT_EQ(board().act("ad-2", OverlayAction::Click), OverlayOutcome::Done);
  EXPECT_EQ(board().act("ad-2", OverlayAction::Close), OverlayOutcome::Done);
  frame();
  // One frame delivers everything waiting, in the order it happened: the interstitial's
  // impression, the banner's click, then the interstitial's click and close.
  EXPECT_THAT(take_events(), ElementsAre("impression", "banner clicked", "clicked", "closed"));
  EXPECT_TRUE(engine_->screen_layers().empty()) << "a banner does not block the screen";
  EXPECT_EQ(engine_->click(object("key")), ClickResult::Clicked);

  banner.reset();
  EXPECT_THAT(board().list(), IsEmpty()) << "a disposed banner leaves the screen";
}

TEST_F(SimNetworksTest, ARewardedAdCountsDownToItsReward) {
  SimSettings settings;
  // Set explicitly so that the countdown figures below do not depend on the default.
  settings.at(SimNetwork::Admob, SimFormat::Rewarded).reward_after_s = 5;
  start(settings);
  auto ad = admob_rewarded();
  // Showing an ad that was never loaded is answered by an event in the next frame.
  ad->show();
  frame();
  EXPECT_THAT(take_events(), ElementsAre("failed The ad is not ready"));
  ad->load();
  advance(1.0);
  take_events();
  ad->show();
  EXPECT_EQ(board().list().at(0).at("reward_in_s"), 5);
  advance(2.5);
  EXPECT_EQ(board().list().at(0).at("reward_in_s"), 3) << "whole seconds, rounded up";
  // 5 s are now up, so the reward is earned while the ad is still on screen; that is why "earned"
  // comes before "closed".
  advance(2.5);
  frame();
  EXPECT_EQ(board().list().at(0).at("reward_in_s"), 0);
  // Still ad-1: the show that failed earlier used up no id.
  EXPECT_EQ(board().act("ad-1", OverlayAction::Close), OverlayOutcome::Done);
  frame();
  EXPECT_THAT(take_events(), ElementsAre("opening", "earned 10.000000 Reward", "closed"));

  auto early = admob_rewarded();
  early->load();
  advance(1.0);
  take_events();
  early->show();
  advance(1.0);
  engine_->press_back();
  // Runs well past the 5 s mark, so a countdown that went on after the close would show up as an
  // "earned" entry.
  advance(6.0);
  EXPECT_THAT(take_events(), ElementsAre("opening", "closed")) << "closed early: no reward";
}

// The overlay tells the truth about when each network pays: a countdown where the network
// reports a reward after a time on screen, none where the video has only a close (Audience
// Network, whose close the app pays on however soon it comes).
TEST_F(SimNetworksTest, ARewardedOverlayCountsDownOnlyWhereTheNetworkTimesItsReward) {
  start();
  auto admob = admob_rewarded();
  auto fb = ads_->audience_network().create_rewarded_video("1_4");
  fb->register_with(object("owner"));
  IronSourceSdk& is = ads_->ironsource();
  is.init("abcdef012");
  // The networks are loaded and shown through differently shaped calls, so each case wraps its own
  // in functions and the loop can treat them alike.
  const struct {
    SimNetwork network;
    bool counts_down;
    std::function<void()> load;
    std::function<void()> show;
  } cases[] = {
      {SimNetwork::Admob, true, [&] { admob->load(); }, [&] { admob->show(); }},
      {SimNetwork::AudienceNetwork, false, [&] { fb->load(); }, [&] { fb->show(); }},
      {SimNetwork::IronSource, true, [&] { is.load_rewarded_video(); },
       [&] { is.show_rewarded_video(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(sim_network_name(c.network));
    c.load();
    advance(1.0);
    c.show();
    // Holds only if the case before closed its overlay, which the end of the loop checks.
    ASSERT_EQ(board().list().size(), 1u);
    const ordered_json shown = board().list().at(0);
    EXPECT_EQ(shown.at("network"), sim_network_name(c.network));
    EXPECT_EQ(shown.at("format"), "rewarded");
    if (c.counts_down) {
      // 5 s is the default here, as start() was called without settings.
      EXPECT_EQ(shown.at("reward_in_s"), 5);
    } else {
      EXPECT_FALSE(shown.contains("reward_in_s"));
    }
    EXPECT_EQ(board().act(shown.at("id"), OverlayAction::Close), OverlayOutcome::Done);
    frame();
    EXPECT_THAT(board().list(), IsEmpty());
  }
}

TEST(SimOutcomesTest, FillsBetweenZeroAndOneFollowTheSeed) {
  SimSettings settings;
  settings.seed = 42;
  settings.at(SimNetwork::Admob, SimFormat::Banner).fill = 0.5;
  // Both start from equal settings, seed included, so their answers must agree draw by draw even
  // though the second is also asked about another format in between.
  SimOutcomes first(settings);
  SimOutcomes second(settings);
  int filled = 0;
  for (int draw = 0; draw < 64; ++draw) {
    const bool fills = first.fills(SimNetwork::Admob, SimFormat::Banner, 0.0);
    // Certain fills in between draw nothing, so they do not shift the sequence.
    EXPECT_TRUE(second.fills(SimNetwork::Admob, SimFormat::Interstitial, 0.0));
    EXPECT_EQ(second.fills(SimNetwork::Admob, SimFormat::Banner, 0.0), fills);
    filled += fills ? 1 : 0;
  }
  // At a fill of 0.5, both outcomes have to turn up somewhere in 64 draws. The fixed seed keeps
  // the sequence from changing between runs.
  EXPECT_GT(filled, 0);
  EXPECT_LT(filled, 64);
}

}  // namespace
}  // namespace tvremote
