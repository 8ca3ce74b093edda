/*
 * Tests how interstitial, rewarded and app-open ads are chosen, shown and paid for, by scripting
 * fake ad networks and comparing the SDK calls, toasts, log lines and stored values that follow.
 * An AppDriver runs the app: a test ends a load or fires an event on a fake, runs a frame so that
 * the app acts on it, and then checks what was recorded. Taking a record empties it, so most tests
 * first discard what the preparation caused. Objects are numbered by the fakes, and #1 is the one
 * made at start-up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ads/app_open_ad_helper.hpp"
#include "ads/google_admob_ad_my.hpp"
#include "platform/singleton.hpp"
#include "screens/screen_paths.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

using Strings = std::vector<std::string>;

// Compared exactly with the app's toast, so the spelling here has to match the app's text.
constexpr const char* kUnlocked = "More Fatures Unlocked \U0001F60A";

// What the manager does when it passes over a network that has no ad ready: it makes a second
// object to replace the first, and loads it.
const Strings kNewFbInterstitial{"audience_network interstitial#2 create PLAYABLE",
                                 "audience_network interstitial#2 register adManager",
                                 "audience_network interstitial#2 load"};
const Strings kNewAdmobInterstitial{
    "admob interstitial#2 create ca-app-pub-3940256099942544/1033173712",
    "admob interstitial#2 load"};

// Looked up again on each call, since the table tests build a new app for every case.
GoogleAdmobAdMy& manager() {
  return checked_instance<GoogleAdmobAdMy>();
}

AppDriverOptions testing_build() {
  AppDriverOptions options;
  options.values.ads.game_constants.isTesting = true;
  // The loading screen stays, and asks for nothing while the test scripts the ads.
  options.values.loading_speed = 0.01f;
  return options;
}

Strings joined(std::initializer_list<Strings> parts) {
  Strings all;
  for (const Strings& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A testing build right after start-up, with everything start-up did already taken.
class AdShowTest : public ::testing::Test {
 protected:
  AdShowTest() : app_(testing_build()) {
    app_.start();
    take_all();
  }
  // Discards all three records, so that the next expectation sees just what comes after this
  // point.
  void take_all() {
    app_.take_log_lines();
    app_.take_toasts();
    ads().take_calls();
  }
  FakeAdNetworks& ads() { return app_.ads(); }

  AppDriver app_;
};

// Which networks have an interstitial ready when one is asked for, and what the call does.
struct InterstitialCase {
  // Names the row in a failure message.
  const char* what;
  // How the Audience Network load ended; none: still loading.
  std::optional<FakeFill> fb_load;
  bool admob_ready;
  bool ironsource_ready;
  // The exact SDK calls in their order, not merely a subset of them.
  Strings calls;
  Strings toasts;
};

// The order of preference is Audience Network, AdMob, ironSource. Each network passed over starts
// a new load, and the first ready one ends the search. Rows that mark later networks as ready as
// well prove that those are left alone.
TEST(AdShowTableTest, AnInterstitialComesFromTheFirstReadyNetworkAndReloadsTheOnesBefore) {
  const InterstitialCase cases[] = {
      {"none ready: three loads",
       std::nullopt,
       false,
       false,
       joined({kNewFbInterstitial, kNewAdmobInterstitial, {"ironsource load_interstitial"}}),
       {"ShowISInterstitial", "iisInterstitialReady Not ", "LoadISInterstitial"}},
      {"Audience Network ready: the others untouched",
       FakeFill::Filled,
       true,
       true,
       {"audience_network interstitial#1 show"},
       {}},
      {"AdMob only",
       std::nullopt,
       true,
       true,
       joined({kNewFbInterstitial, {"admob interstitial#1 show"}}),
       {}},
      {"Audience Network failed to load: on to AdMob",
       FakeFill::NoFill,
       true,
       true,
       joined({kNewFbInterstitial, {"admob interstitial#1 show"}}),
       {}},
      {"ironSource only",
       std::nullopt,
       false,
       true,
       joined({kNewFbInterstitial, kNewAdmobInterstitial, {"ironsource show_interstitial"}}),
       {"ShowISInterstitial", "iisInterstitialReady"}},
  };
  for (const InterstitialCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new app for each row starts the object numbers at #1 again, which the expected calls rely
    // on.
    AppDriver app(testing_build());
    app.start();
    FakeAdNetworks& fakes = app.ads();
    // Without an outcome the load is left pending. A row with NoFill covers the other way of not
    // being ready, and expects the same calls.
    if (c.fb_load) fakes.latest<FakeFbInterstitial>().finish_load(*c.fb_load);
    if (c.admob_ready) fakes.latest<FakeAdmobInterstitial>().finish_load(FakeFill::Filled);
    // Readiness is a plain flag on this fake, not the result of a load event.
    fakes.fake_ironsource().interstitial_ready = c.ironsource_ready;
    // The frame delivers the finished loads to the app. The records are emptied after it, because
    // the load events leave toasts of their own.
    app.frame();
    fakes.take_calls();
    app.take_toasts();
    manager().showInterstitial(7);  // the type changes nothing
    EXPECT_EQ(fakes.take_calls(), c.calls);
    EXPECT_EQ(app.take_toasts(), c.toasts);
  }
}

// Showing clears the flag at once, without waiting for the ad to close. The second call therefore
// finds no network ready and starts all three loads, even though no frame has run in between.
TEST_F(AdShowTest, TheSecondOfTwoCallsFindsTheAudienceNetworkFlagClearedAndGoesOn) {
  ads().latest<FakeFbInterstitial>().finish_load(FakeFill::Filled);
  app_.frame();
  ads().take_calls();
  manager().showInterstitial(0);
  EXPECT_FALSE(manager().isLoadedAudienceNetworkInterstitialAd);
  manager().showInterstitial(0);
  EXPECT_EQ(ads().take_calls(), joined({{"audience_network interstitial#1 show"},
                                        kNewFbInterstitial,
                                        kNewAdmobInterstitial,
                                        {"ironsource load_interstitial"}}));
}

TEST_F(AdShowTest, ALoadThatEndsOnAReplacedObjectStillActsOnTheManager) {
  // All three references are taken before the calls below, because those calls replace the objects
  // and latest would then return the new ones.
  FakeFbInterstitial& replaced_fb = ads().latest<FakeFbInterstitial>();
  FakeAdmobInterstitial& replaced_admob = ads().latest<FakeAdmobInterstitial>();
  FakeFbRewardedVideo& replaced_video = ads().latest<FakeFbRewardedVideo>();
  manager().showInterstitial(0);
  manager().ShowRewardedVideoAD("random", 217);
  take_all();

  replaced_fb.finish_load(FakeFill::Filled);
  replaced_admob.finish_load(FakeFill::Filled);
  replaced_video.finish_load(FakeFill::Filled);
  app_.frame();
  EXPECT_TRUE(manager().isLoadedAudienceNetworkInterstitialAd);
  EXPECT_TRUE(manager().isLoadedAudienceNetworkRewardedVideoAd);
  // The two Audience Network loads answer with toasts, and the AdMob load with a log line.
  EXPECT_THAT(app_.take_toasts(), ElementsAre("InterstitialAdDidLoad", "RewardedVideoAdDidLoad"));
  EXPECT_THAT(app_.take_log_lines(), ElementsAre("info: HandleAdLoaded event received"));

  // The flag is the manager's: the current object is asked to show, whichever loaded.
  manager().showInterstitial(0);
  EXPECT_THAT(ads().take_calls(), ElementsAre("audience_network interstitial#2 show"));
  EXPECT_FALSE(manager().isLoadedAudienceNetworkInterstitialAd);
}

// Three rounds make objects #2, #3 and #4, and in each round the load of the object just replaced
// ends. By the end #1 and #2 have been released, while #3 and #4 are still alive.
TEST_F(AdShowTest, ReplacedObjectsAreReleasedOnceTheyHaveSettled) {
  for (int call = 0; call < 3; ++call) {
    // Must be fetched before the call, which puts a new object in its place.
    FakeFbInterstitial& loading = ads().latest<FakeFbInterstitial>();
    manager().showInterstitial(0);
    loading.finish_load(FakeFill::NoFill);
    app_.frame();
  }
  // The current object and the last one replaced, whose load has just ended.
  EXPECT_EQ(ads().live_count<FakeFbInterstitial>(), 2u);
}

TEST_F(AdShowTest, AShownAdOfAReplacedObjectStillReportsItsClose) {
  ads().latest<FakeFbRewardedVideo>().finish_load(FakeFill::Filled);
  app_.frame();
  manager().ShowRewardedVideoAD("random", 217);
  // Still the object that was loaded above, as showing an ad does not replace it.
  FakeFbRewardedVideo& shown = ads().latest<FakeFbRewardedVideo>();
  // A second request while the video plays replaces the object that shows it.
  manager().ShowRewardedVideoAD("random", 217);
  // Makes sure that the second request did replace the object; otherwise the close below would
  // prove nothing about replaced ones.
  ASSERT_NE(&ads().latest<FakeFbRewardedVideo>(), &shown);
  shown.fire(&AudienceNetworkRewardedVideoEvents::closed);
  app_.frame();
  // The close pays the amount passed to ShowRewardedVideoAD, although it arrives from an object
  // that is no longer the current one.
  EXPECT_EQ(app_.store().get_int("coins", -1), 217);
  EXPECT_THAT(app_.take_toasts(), Contains(kUnlocked));
}

// Which network has a rewarded video ready, and what a call and the close then do.
struct RewardedCase {
  // Names the row in a failure message.
  const char* what;
  bool fb_ready;
  bool admob_ready;
  bool ironsource_ready;
  Strings calls;
  Strings toasts;
};

// The same order of preference as for interstitials. A network passed over gets a second object
// and a load, and the toasts tell which way the ironSource step went.
TEST(AdShowTableTest, ARewardedVideoComesFromTheFirstReadyNetwork) {
  const Strings new_fb{"audience_network rewarded_video#2 create VID_HD_9_16_39S_LINK",
                       "audience_network rewarded_video#2 register adManager",
                       "audience_network rewarded_video#2 load"};
  const Strings new_admob{"admob rewarded#2 create ca-app-pub-3940256099942544/5224354917",
                          "admob rewarded#2 load"};
  const RewardedCase cases[] = {
      {"none ready: three loads",
       false,
       false,
       false,
       joined({new_fb, new_admob, {"ironsource load_rewarded_video"}}),
       {"IronSource.Agent.isRewardedVideoAvailable not ", "LoadISRewarded"}},
      {"Audience Network ready", true, true, true, {"audience_network rewarded_video#1 show"}, {}},
      {"AdMob only", false, true, true, joined({new_fb, {"admob rewarded#1 show"}}), {}},
      {"ironSource only",
       false,
       false,
       true,
       joined({new_fb, new_admob, {"ironsource show_rewarded_video"}}),
       {" IronSource.Agent.isRewardedVideoAvailable available"}},
  };
  for (const RewardedCase& c : cases) {
    SCOPED_TRACE(c.what);
    AppDriver app(testing_build());
    app.start();
    FakeAdNetworks& fakes = app.ads();
    if (c.fb_ready) fakes.latest<FakeFbRewardedVideo>().finish_load(FakeFill::Filled);
    if (c.admob_ready) fakes.latest<FakeAdmobRewarded>().finish_load(FakeFill::Filled);
    fakes.fake_ironsource().rewarded_video_available = c.ironsource_ready;
    app.frame();
    fakes.take_calls();
    app.take_toasts();
    manager().ShowRewardedVideoAD("random", 217);
    EXPECT_EQ(fakes.take_calls(), c.calls);
    EXPECT_EQ(app.take_toasts(), c.toasts);
    // The amount is kept for the close when Audience Network or AdMob shows the video. With
    // ironSource, or with nothing to show, it is 0 after the call.
    const bool keeps_reward = c.fb_ready || c.admob_ready;
    EXPECT_EQ(manager().rewardAmount, keeps_reward ? 217 : 0);
  }
}

TEST_F(AdShowTest, AnIronSourceVideoGrantsNothingOnClose) {
  ads().fake_ironsource().rewarded_video_available = true;
  manager().ShowRewardedVideoAD("random", 217);
  // The reward event comes before the close, so the test covers a video that was watched to its
  // reward and still pays nothing.
  ads().fake_ironsource().fire(IronSourcePlacementEvent::RewardedVideoAdRewarded, {});
  ads().fake_ironsource().fire(IronSourceEvent::RewardedVideoAdClosed);
  app_.frame();
  // The second argument is the value returned when nothing is stored, so -1 means that no coins
  // were ever written.
  EXPECT_EQ(app_.store().get_int("coins", -1), -1);
  EXPECT_THAT(app_.take_toasts(), Not(Contains(kUnlocked)));
}

// The first showing closes without a reward and must pay nothing. The second earns one and must
// pay its own 217, not the 5 of the first call.
TEST_F(AdShowTest, OfTwoAdmobShowingsOnlyTheOneThatEarnedIsRewardedWithItsOwnArguments) {
  ads().latest<FakeAdmobRewarded>().finish_load(FakeFill::Filled);
  app_.frame();
  manager().ShowRewardedVideoAD("first", 5);
  ads().latest<FakeAdmobRewarded>().fire(&AdmobRewardedEvents::closed);
  app_.frame();
  EXPECT_EQ(app_.store().get_int("coins", -1), -1);

  // The close above made AdMob object #2 and started its load, so latest now returns that one.
  ads().latest<FakeAdmobRewarded>().finish_load(FakeFill::Filled);
  app_.frame();
  take_all();
  manager().ShowRewardedVideoAD("random", 217);
  FakeAdmobRewarded& second = ads().latest<FakeAdmobRewarded>();
  // The network reports 2.5 coins, which reach the log line alone; the 217 paid comes from the
  // arguments of the call.
  second.fire(&AdmobRewardedEvents::earned_reward, AdmobReward{"coins", 2.5});
  second.fire(&AdmobRewardedEvents::closed);
  app_.frame();
  EXPECT_EQ(app_.store().get_int("coins", -1), 217);
  EXPECT_THAT(app_.take_log_lines(),
              ElementsAre("info: HandleRewardedAdRewarded event received for 2.5 coins",
                          "info: HandleRewardedAdClosed event received"));
  // Audience Network is at #3 because the call for "first" already made #2. AdMob shows #2, and
  // its close makes and loads #3.
  EXPECT_THAT(ads().take_calls(),
              ElementsAre("audience_network rewarded_video#3 create VID_HD_9_16_39S_LINK",
                          "audience_network rewarded_video#3 register adManager",
                          "audience_network rewarded_video#3 load", "admob rewarded#2 show",
                          "admob rewarded#3 create ca-app-pub-3940256099942544/5224354917",
                          "admob rewarded#3 load"));
}

// A store that notes where in the SDK calls each coin write falls, so that one trace holds both.
class CoinWriteMarker final : public MemoryStore {
 public:
  // The number of calls made so far is the index at which the marker belongs in the trace. Until
  // watch has been called, writes are stored without a mark.
  void set_int(std::string_view key, std::int32_t value) override {
    if (key == "coins" && ads_ != nullptr) marks_.push_back(ads_->calls().size());
    MemoryStore::set_int(key, value);
  }
  void watch(const FakeAdNetworks& ads) { ads_ = &ads; }
  // The calls so far with "coins paid" at each write's place.
  Strings trace() const {
    // The marks count from the very first call, so a test that uses the trace must not take the
    // calls, which would empty the list. watch must have been called before.
    Strings trace = ads_->calls();
    // Goes from the last mark to the first, so that an insertion does not shift the places still
    // to come. With marks 2 and 4, the one at 4 goes in first and 2 is still right.
    for (auto mark = marks_.rbegin(); mark != marks_.rend(); ++mark) {
      trace.insert(trace.begin() + static_cast<std::ptrdiff_t>(*mark), "coins paid");
    }
    return trace;
  }

 private:
  // Null at first, because the store is made before the app whose fakes it watches. Not owned.
  const FakeAdNetworks* ads_ = nullptr;
  std::vector<std::size_t> marks_;
};

// The close of an earned AdMob video loads the next one before it pays; a release build shows
// the user the unlock toast as a testing one does.
TEST(AdShowOrderTest, AnAdmobRewardedCloseLoadsTheNextAdThenPaysAndTellsTheUser) {
  // Declared before the app, which is given a pointer to it, so it is destroyed after the app.
  CoinWriteMarker store;
  AppDriverOptions options = testing_build();
  options.values.ads.game_constants.isTesting = false;
  options.store = &store;
  AppDriver app(options);
  // Set before start, so that a coin write during start-up would be marked too.
  store.watch(app.ads());
  app.start();
  app.ads().latest<FakeAdmobRewarded>().finish_load(FakeFill::Filled);
  app.frame();
  manager().ShowRewardedVideoAD("coins", 3);
  FakeAdmobRewarded& shown = app.ads().latest<FakeAdmobRewarded>();
  shown.fire(&AdmobRewardedEvents::earned_reward, AdmobReward{"coins", 3});
  // Reads the calls without taking them, because the marks depend on the full list. The check
  // below looks at the trace from this place on.
  const std::size_t before_close = app.ads().calls().size();
  shown.fire(&AdmobRewardedEvents::closed);
  app.frame();
  const Strings trace = store.trace();
  // Exactly three entries: the new object's creation, its load, then the payment. A payment before
  // the load would change the order and fail.
  EXPECT_THAT(Strings(trace.begin() + static_cast<std::ptrdiff_t>(before_close), trace.end()),
              ElementsAre(StartsWith("admob rewarded#"), EndsWith(" load"), "coins paid"));
  EXPECT_THAT(app.take_toasts(), Contains(kUnlocked));
}

// A reward that comes late from an ad still on screen belongs to that showing, not to the next:
// the next showing starts unrewarded.
TEST_F(AdShowTest, AnAdmobShowingClosedWithoutARewardPaysNothingAfterAnEarlierAdsLateReward) {
  ads().latest<FakeAdmobRewarded>().finish_load(FakeFill::Filled);
  app_.frame();
  manager().ShowRewardedVideoAD("first", 5);
  // Kept so that the late reward can be fired on this object after latest has moved on to the
  // next.
  FakeAdmobRewarded& first = ads().latest<FakeAdmobRewarded>();
  manager().ShowRewardedVideoAD("again", 6);  // the first is showing: a new one loads
  ads().latest<FakeAdmobRewarded>().finish_load(FakeFill::Filled);
  app_.frame();
  // Arrives while the second ad is loaded but not yet shown. If the manager kept it as one shared
  // flag, the close of the next showing would pay 7.
  first.fire(&AdmobRewardedEvents::earned_reward, AdmobReward{"coins", 1});
  app_.frame();
  manager().ShowRewardedVideoAD("second", 7);
  ads().latest<FakeAdmobRewarded>().fire(&AdmobRewardedEvents::closed);
  app_.frame();
  EXPECT_EQ(app_.store().get_int("coins", -1), -1) << "closed without a reward of its own";
}

// A testing build whose loading screen moves on at its own speed.
AppDriverOptions moving_testing_build() {
  AppDriverOptions options;
  options.values.ads.game_constants.isTesting = true;
  return options;
}

TEST(AdShowKeyTest, EveryKeyPressWithAnAdReadyShowsItAfterTheCode) {
  AppDriver app(moving_testing_build());
  open_remote(app);
  // Pressing twice proves that the ad is offered again: the second press needs the object whose
  // load was started by closing the first ad.
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    app.ads().latest<FakeAdmobInterstitial>().finish_load(FakeFill::Filled);
    app.frame();
    app.ads().take_calls();
    // The count is compared with its earlier value because requests made on the way to the remote
    // are included in it.
    const std::size_t requests_before = app.ad_request_count();
    app.click("volume_up");
    // One press sends one signal, whether or not an ad is shown with it.
    EXPECT_EQ(app.take_sent_signals().size(), 1u);
    EXPECT_EQ(app.ad_request_count(), requests_before + 1);
    EXPECT_THAT(app.ads().take_calls(), Contains(testing::EndsWith("show")));
    // Closing it starts the next load.
    app.ads().latest<FakeAdmobInterstitial>().fire(&AdmobInterstitialEvents::closed);
    app.frame();
    EXPECT_THAT(app.ads().take_calls(),
                Contains(testing::AllOf(testing::StartsWith("admob interstitial#"),
                                        testing::EndsWith(" load"))));
  }
}

// The ad is requested on the model screen but closes when the main scene is already there. The log
// line shows that the manager still heard the event, and the unchanged scene that nothing moved
// the app on.
TEST(AdShowSceneTest, AnAdEventAfterASceneChangeReachesOnlyTheManager) {
  AppDriver app(moving_testing_build());
  open_model_screen(app);
  app.ads().latest<FakeAdmobInterstitial>().finish_load(FakeFill::Filled);
  app.frame();
  // The button asks for an ad and leaves the screen that asked.
  app.click("modelButton1");
  ASSERT_TRUE(app.wait_for_scene("main"));
  app.ads().latest<FakeAdmobInterstitial>().fire(&AdmobInterstitialEvents::closed);
  app.frame();
  EXPECT_THAT(app.take_log_lines(), Contains("info: HandleAdClosed event received"));
  EXPECT_EQ(app.scene(), "main");
}

// Returns to the app and what the fourth of them does.
class AppOpenTest : public ::testing::Test {
 protected:
  // Runs a frame after each change, so that the app sees the pause before it sees the return.
  static void pause_and_resume(AppDriver& app) {
    app.engine().set_paused(true);
    app.frame();
    app.engine().set_paused(false);
    app.frame();
  }
  // Takes the calls as it looks through them, so asking again covers only what happened since.
  static bool app_open_shown(AppDriver& app) {
    for (const std::string& call : app.ads().take_calls()) {
      if (call.starts_with("admob app_open") && call.ends_with("show")) return true;
    }
    return false;
  }
};

TEST_F(AppOpenTest, EveryFourthReturnOffersTheAdAndResetsTheCount) {
  AppDriverOptions options = testing_build();
  // Set to 2 so that the test would notice if the setting were used: the ad would then come before
  // the fourth return.
  options.values.ads.ad_manager.AppOpenAdAfterTimesX = 2;  // not consulted
  AppDriver app(options);
  app.start();
  app.ads().latest<FakeAdmobAppOpen>().finish_load(FakeFill::Filled);
  app.frame();
  app.ads().take_calls();

  // The first return is done by hand, to check that going away and coming back each pass one
  // notice to ironSource and that only coming back is counted.
  app.engine().set_paused(true);
  app.frame();
  EXPECT_THAT(app.ads().take_calls(), ElementsAre("ironsource on_application_pause true"));
  EXPECT_EQ(app.store().get_int("openAdsTimes", -1), -1) << "going away counts nothing";
  app.engine().set_paused(false);
  app.frame();
  EXPECT_THAT(app.ads().take_calls(), ElementsAre("ironsource on_application_pause false"));
  // Returns 2 and 3 store their number and show nothing. The fourth, after the loop, shows the ad
  // and stores 0.
  for (int returns = 2; returns <= 3; ++returns) {
    pause_and_resume(app);
    EXPECT_FALSE(app_open_shown(app));
    EXPECT_EQ(app.store().get_int("openAdsTimes", -1), returns);
  }
  pause_and_resume(app);
  EXPECT_TRUE(app_open_shown(app));
  EXPECT_EQ(app.store().get_int("openAdsTimes", -1), 0);
}

TEST_F(AppOpenTest, ReturnsAreCountedAcrossRunsAndTheCountResetsWithoutAnAd) {
  // 3 stored: the next return is the fourth. The largest count cannot wrap around.
  for (const std::int32_t stored : {3, std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE(stored);
    AppDriver app(testing_build());
    // Stored before start, as an earlier run would have left it.
    app.store().set_int("openAdsTimes", stored);
    app.start();
    // No ad has loaded: nothing can be shown, and the count starts again anyway.
    pause_and_resume(app);
    EXPECT_FALSE(app_open_shown(app));
    EXPECT_EQ(app.store().get_int("openAdsTimes", -1), 0);
  }
}

// In the ad lab a return is heard twice: by the manager (here its fourth) and by the lab's own
// component, which offers the app-open ad on every return. The SDK reports the opening only
// later, so the second request must already find the ad showing.
TEST_F(AppOpenTest, TwoRequestsInOneReturnShowTheAdOnceAndLaterReturnsShowTheNext) {
  AppDriverOptions options = testing_build();
  options.values.start_scene = "ad_lab";
  // Puts back the default speed in place of the slow one from testing_build, since this test has
  // to reach the lab scene.
  options.values.loading_speed = SceneValues{}.loading_speed;
  AppDriver app(options);
  app.set_internet_reachable(true);
  // With 3 stored, the first return below is the manager's fourth, so both listeners ask for the
  // ad in the same return.
  app.store().set_int("openAdsTimes", 3);
  app.start();
  ASSERT_TRUE(app.wait_for_scene("ad_lab"));
  // Returns the calls themselves rather than a count, because their text includes the object's
  // number, which tells one ad from the next.
  const auto shows = [&app] {
    Strings found;
    for (const std::string& call : app.ads().take_calls()) {
      if (call.starts_with("admob app_open") && call.ends_with(" show")) found.push_back(call);
    }
    return found;
  };
  // Finishes the load of the newest object and discards the calls, so that shows reports just what
  // the next return does.
  const auto load_next = [&app] {
    app.ads().latest<FakeAdmobAppOpen>().finish_load(FakeFill::Filled);
    app.frame();
    app.ads().take_calls();
  };
  load_next();

  pause_and_resume(app);
  const Strings first = shows();
  ASSERT_THAT(first, ::testing::SizeIs(1));
  EXPECT_EQ(app.store().get_int("openAdsTimes", -1), 0);
  // Fired only after both requests were made, so the single show above cannot be owed to this
  // event.
  app.ads().latest<FakeAdmobAppOpen>().fire(&AdmobAppOpenEvents::opening);
  app.frame();
  // The manager's count has started again, so from here on it is the lab's own component that asks
  // for the ad. It is refused because the first one has not closed.
  pause_and_resume(app);
  EXPECT_THAT(shows(), IsEmpty()) << "still on screen";

  app.ads().latest<FakeAdmobAppOpen>().fire(&AdmobAppOpenEvents::closed);
  app.frame();
  load_next();
  pause_and_resume(app);
  const Strings second = shows();
  ASSERT_THAT(second, ::testing::SizeIs(1));
  EXPECT_NE(second, first) << "a new ad object";

  // A failed show ends the showing too.
  app.take_log_lines();
  // The ad is reported as failed instead of closed. If that did not end the showing, the last
  // return below would show nothing.
  app.ads().latest<FakeAdmobAppOpen>().fire(&AdmobAppOpenEvents::failed_to_show,
                                            AdmobAdError{"The ad is not ready"});
  app.frame();
  EXPECT_THAT(app.take_log_lines(),
              Contains("info: App open ad failed to show: The ad is not ready"));
  load_next();
  pause_and_resume(app);
  EXPECT_THAT(shows(), ::testing::SizeIs(1));
}

// The age of an ad is the time awake plus the time asleep since it loaded, and the limit is 4 *
// 3600 = 14400 seconds. The last row gives 60 + 14280 = 14340 and is shown; the night asleep gives
// 60 + 28800 = 28860 and is not.
TEST_F(AppOpenTest, AnAdIsShownUntilFourHoursAfterItLoadedAndNeverReloadedForAge) {
  constexpr double kMinute = 60;
  const struct {
    const char* what;
    double awake;
    double asleep;
    bool shown;
  } cases[] = {
      {"3 h 59 min awake", 4 * 3600 - kMinute, 0, true},
      {"4 h 1 min awake", 4 * 3600 + kMinute, 0, false},
      {"a minute awake, then a night asleep", kMinute, 8 * 3600, false},
      {"a minute awake, 3 h 58 min asleep", kMinute, 4 * 3600 - 2 * kMinute, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppDriver app(testing_build());
    // Makes the single return below the fourth, so that the ad's age alone decides whether it is
    // shown.
    app.store().set_int("openAdsTimes", 3);
    app.start();
    app.ads().latest<FakeAdmobAppOpen>().finish_load(FakeFill::Filled);
    app.frame();
    // One long frame stands for the time awake; the sleep is then added separately.
    app.frame(c.awake);
    app.sleep_machine(c.asleep);
    app.ads().take_calls();
    pause_and_resume(app);
    const Strings calls = app.ads().take_calls();
    if (c.shown) {
      EXPECT_THAT(calls, Contains(AllOf(StartsWith("admob app_open"), EndsWith(" show"))));
    } else {
      // Matches every app-open call, so a new load in place of the old ad would fail here too.
      EXPECT_THAT(calls, Not(Contains(StartsWith("admob app_open")))) << "neither shown nor loaded";
    }
    // The count starts again whether or not the ad was young enough to be shown.
    EXPECT_EQ(app.store().get_int("openAdsTimes", -1), 0);
  }
}

// An ad loaded while another shows waits for that one to be dismissed.
TEST_F(AppOpenTest, NoSecondAdIsShownWhileOneIsShowing) {
  AppDriver app(testing_build());
  app.start();
  AppOpenAdHelper& helper = checked_instance<AppOpenAdHelper>();
  app.ads().latest<FakeAdmobAppOpen>().finish_load(FakeFill::Filled);
  app.frame();
  helper.ShowAdIfAvailable();
  ASSERT_TRUE(helper.IsShowingAd());
  // Loads a second ad while the first is still marked as showing; no opening or closing event has
  // been fired.
  helper.LoadAd();
  app.ads().latest<FakeAdmobAppOpen>().finish_load(FakeFill::Filled);
  app.frame();
  // Rules out a missing ad as the reason for the refusal, so what holds the second ad back is the
  // one still showing.
  ASSERT_TRUE(helper.IsAdAvailable());
  app.ads().take_calls();
  helper.ShowAdIfAvailable();
  EXPECT_THAT(app.ads().take_calls(), IsEmpty());
}

// Four hours to the tick after its load, the ad is too old: "less than four hours" holds no more.
TEST_F(AppOpenTest, AnAdExactlyFourHoursOldIsNotShown) {
  AppDriver app(testing_build());
  app.store().set_int("openAdsTimes", 3);
  app.start();
  app.ads().latest<FakeAdmobAppOpen>().finish_load(FakeFill::Filled);
  app.frame();
  // Read after the frame that delivered the load, and used as the start of the ad's age.
  const double loaded_at = app.engine().time_counting_sleep();
  // A sleep that puts the clock exactly four hours on, as the age is reckoned.
  constexpr double kFourHours = 4 * 3600;
  // Floating-point addition rounds, so adding 14400 to the load time and subtracting that time
  // again can miss 14400 by a tiny amount. The loops move the sleep by one representable value at
  // a time until the difference is exact.
  double sleep = kFourHours;
  while ((loaded_at + sleep) - loaded_at < kFourHours) sleep = std::nextafter(sleep, 1e9);
  while ((loaded_at + sleep) - loaded_at > kFourHours) sleep = std::nextafter(sleep, 0.0);
  ASSERT_EQ((loaded_at + sleep) - loaded_at, kFourHours);
  app.ads().take_calls();
  app.engine().set_paused(true);
  // Frames of zero length add no time of their own, so the sleep alone makes up the age.
  app.frame(0);
  app.sleep_machine(sleep);
  app.engine().set_paused(false);
  app.frame(0);
  // Checks that the clock really stood at the limit during the return; a small drift either way
  // would test a different case.
  ASSERT_EQ(app.engine().time_counting_sleep() - loaded_at, kFourHours);
  EXPECT_THAT(app.ads().take_calls(), Not(Contains(StartsWith("admob app_open"))));
}

}  // namespace
}  // namespace tvremote::testing_support
