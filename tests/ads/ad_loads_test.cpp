/*
 * Drives the ad manager through fake ad networks and checks what it does in answer: log lines,
 * toasts, SDK calls and stored coins. Most tests share one pattern: start an app, discard what
 * start-up produced, fire an SDK event or make a request, run a frame where events were fired,
 * then take and compare the results. Taking also empties a list, so each check sees only what came
 * after the previous one. Two tables carry most of the cases, and in the first the rows build on
 * each other.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ads/google_admob_ad_my.hpp"
#include "platform/singleton.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Strings = std::vector<std::string>;

// The toasts are compared with these texts character for character, spelling and emoji included,
// so a change on either side breaks the tests.
constexpr const char* kUnlocked = "More Fatures Unlocked \U0001F60A";
constexpr const char* kSkipped = "Level \u23ED\uFE0F Skipped :)";

// Looked up again at each call instead of being held in a reference, because the reward test
// builds a new app for each of its cases.
GoogleAdmobAdMy& manager() {
  return checked_instance<GoogleAdmobAdMy>();
}

// A testing build right after start-up, with everything start-up did already taken.
class AdLoadsTest : public ::testing::Test {
 protected:
  AdLoadsTest() : app_(testing_build()) {
    // Start-up already asks the networks for ads, which is why the tests can use latest<...>() at
    // once. The log lines, toasts and calls it made are dropped here, so that the exact
    // comparisons below begin from empty lists.
    app_.start();
    take_all();
  }

  // Shared with the tests that need a driver of their own.
 public:
  // Static and public so that AdRewardTest, which does not use this fixture, can start its own
  // drivers from the same settings.
  static AppDriverOptions testing_build() {
    AppDriverOptions options;
    options.values.ads.game_constants.isTesting = true;
    // The loading screen stays, and asks for no interstitial while the test scripts the ads.
    options.values.loading_speed = 0.01f;
    return options;
  }

 protected:
  // Takes all three lists together; one left out would carry its old entries into the next
  // comparison.
  void take_all() {
    app_.take_log_lines();
    app_.take_toasts();
    app_.ads().take_calls();
  }

  FakeAdNetworks& ads() { return app_.ads(); }

  AppDriver app_;
};

// What one event of a load does: the log lines, toasts and SDK calls that follow it.
struct EventCase {
  // Shown in the trace when a row fails. Each list below is the complete expected result, so an
  // empty one states that nothing of that kind may happen.
  const char* what;
  std::function<void(FakeAdNetworks&)> fire;
  Strings log;
  Strings toasts;
  Strings calls;
};

// The rows run in this order against one app, and later rows depend on earlier ones. A close makes
// the app create ad #2, which latest<...>() returns from then on: the rewarded close creates
// rewarded#2, so the earned row after it fires on #2. Moving or removing a row can change the
// numbers and the target of those that follow. In the rows named "not retried", the empty call
// list is what proves that no new load was asked for.
const EventCase kLoadEvents[] = {
    {"AdMob interstitial loaded",
     [](FakeAdNetworks& ads) { ads.latest<FakeAdmobInterstitial>().finish_load(FakeFill::Filled); },
     {"info: HandleAdLoaded event received"},
     {},
     {}},
    {"AdMob interstitial not filled, not retried",
     [](FakeAdNetworks& ads) { ads.latest<FakeAdmobInterstitial>().finish_load(FakeFill::NoFill); },
     {"info: HandleFailedToReceiveAd event received with message: No fill"},
     {},
     {}},
    {"AdMob interstitial opening",
     [](FakeAdNetworks& ads) {
       ads.latest<FakeAdmobInterstitial>().fire(&AdmobInterstitialEvents::opening);
     },
     {"info: HandleAdOpening event received"},
     {},
     {}},
    {"AdMob interstitial closed, the next one loads",
     [](FakeAdNetworks& ads) {
       ads.latest<FakeAdmobInterstitial>().fire(&AdmobInterstitialEvents::closed);
     },
     {"info: HandleAdClosed event received"},
     {},
     {"admob interstitial#2 create ca-app-pub-3940256099942544/1033173712",
      "admob interstitial#2 load"}},
    {"AdMob rewarded loaded",
     [](FakeAdNetworks& ads) { ads.latest<FakeAdmobRewarded>().finish_load(FakeFill::Filled); },
     {"info: HandleRewardedAdLoaded event received"},
     {},
     {}},
    {"AdMob rewarded not filled",
     [](FakeAdNetworks& ads) { ads.latest<FakeAdmobRewarded>().finish_load(FakeFill::NoFill); },
     {"info: HandleRewardedAdFailedToLoad event received with message: No fill"},
     {},
     {}},
    {"AdMob rewarded opening",
     [](FakeAdNetworks& ads) {
       ads.latest<FakeAdmobRewarded>().fire(&AdmobRewardedEvents::opening);
     },
     {"info: HandleRewardedAdOpening event received"},
     {},
     {}},
    {"AdMob rewarded failed to show",
     [](FakeAdNetworks& ads) {
       ads.latest<FakeAdmobRewarded>().fire(&AdmobRewardedEvents::failed_to_show,
                                            AdmobAdError{"Ad expired"});
     },
     {"info: HandleRewardedAdFailedToShow event received with message: Ad expired"},
     {},
     {}},
    {"AdMob rewarded closed without a reward, the next one loads",
     [](FakeAdNetworks& ads) {
       // No reward event came before this close, so there is no reward toast. The close still
       // loads the next ad, because one ad object serves one showing.
       ads.latest<FakeAdmobRewarded>().fire(&AdmobRewardedEvents::closed);
     },
     {"info: HandleRewardedAdClosed event received"},
     {},
     {"admob rewarded#2 create ca-app-pub-3940256099942544/5224354917", "admob rewarded#2 load"}},
    {"AdMob rewarded earned, with the SDK's amount in its shortest form",
     [](FakeAdNetworks& ads) {
       // The amount is fractional to pin down how it is printed: 2.5 appears as "2.5", with no
       // padding zeros.
       ads.latest<FakeAdmobRewarded>().fire(&AdmobRewardedEvents::earned_reward,
                                            AdmobReward{"Reward", 2.5});
     },
     {"info: HandleRewardedAdRewarded event received for 2.5 Reward"},
     {},
     {}},
    {"Audience Network interstitial loaded",
     [](FakeAdNetworks& ads) { ads.latest<FakeFbInterstitial>().finish_load(FakeFill::Filled); },
     {},
     {"InterstitialAdDidLoad"},
     {}},
    {"Audience Network interstitial failed, not retried",
     [](FakeAdNetworks& ads) { ads.latest<FakeFbInterstitial>().finish_load(FakeFill::NoFill); },
     {},
     {"FB InterstitialAdDidFailWithError "},
     {}},
    {"Audience Network interstitial impression",
     [](FakeAdNetworks& ads) {
       ads.latest<FakeFbInterstitial>().fire(&AudienceNetworkInterstitialEvents::impression);
     },
     {},
     {"FB InterstitialAdWillLogImpression"},
     {}},
    {"Audience Network interstitial clicked",
     [](FakeAdNetworks& ads) {
       ads.latest<FakeFbInterstitial>().fire(&AudienceNetworkInterstitialEvents::clicked);
     },
     {},
     {"FB InterstitialAdDidClick"},
     {}},
    {"Audience Network interstitial closed, released and loaded anew",
     [](FakeAdNetworks& ads) {
       // The order of the three calls is part of the check: the new ad is created, then registered
       // with its game object, and only then loaded.
       ads.latest<FakeFbInterstitial>().fire(&AudienceNetworkInterstitialEvents::closed);
     },
     {},
     {"FB interstitialAdDidClose"},
     {"audience_network interstitial#2 create PLAYABLE",
      "audience_network interstitial#2 register adManager",
      "audience_network interstitial#2 load"}},
    {"Audience Network rewarded video loaded",
     [](FakeAdNetworks& ads) { ads.latest<FakeFbRewardedVideo>().finish_load(FakeFill::Filled); },
     {},
     {"RewardedVideoAdDidLoad"},
     {}},
    {"Audience Network rewarded video failed",
     [](FakeAdNetworks& ads) { ads.latest<FakeFbRewardedVideo>().finish_load(FakeFill::NoFill); },
     {},
     {"RewardedVideoAdDidFailWithError "},
     {}},
    {"Audience Network rewarded video impression",
     [](FakeAdNetworks& ads) {
       ads.latest<FakeFbRewardedVideo>().fire(&AudienceNetworkRewardedVideoEvents::impression);
     },
     {},
     {"RewardedVideoAdWillLogImpression"},
     {}},
    {"Audience Network rewarded video clicked",
     [](FakeAdNetworks& ads) {
       ads.latest<FakeFbRewardedVideo>().fire(&AudienceNetworkRewardedVideoEvents::clicked);
     },
     {},
     {"RewardedVideoAdDidClick"},
     {}},
    {"Audience Network rewarded video closed: the reward on every close",
     [](FakeAdNetworks& ads) {
       // No reward event is fired and no showing was requested, yet the unlocked toast is
       // expected: for this network the close alone counts as earned, unlike the AdMob close
       // above.
       ads.latest<FakeFbRewardedVideo>().fire(&AudienceNetworkRewardedVideoEvents::closed);
     },
     {},
     {"RewardedVideoAdDidClose", kUnlocked},
     {"audience_network rewarded_video#2 create VID_HD_9_16_39S_LINK",
      "audience_network rewarded_video#2 register adManager",
      "audience_network rewarded_video#2 load"}},
    {"Audience Network banner loaded, shown at the bottom",
     [](FakeAdNetworks& ads) { ads.latest<FakeFbBanner>().finish_load(FakeFill::Filled); },
     {},
     {"AdViewDidLoad"},
     {"audience_network banner#1 show bottom"}},
    {"Audience Network banner failed: an AdMob banner instead",
     [](FakeAdNetworks& ads) { ads.latest<FakeFbBanner>().finish_load(FakeFill::NoFill); },
     {},
     {"AdViewDidFailWithError"},
     {"admob banner#1 create ca-app-pub-3940256099942544/6300978111 standard bottom",
      "admob banner#1 load"}},
    {"then the AdMob banner loaded: it stays at its anchor, ironSource is never asked",
     [](FakeAdNetworks& ads) { ads.latest<FakeAdmobBanner>().finish_load(FakeFill::Filled); },
     {"info: HandleAdLoaded event received"},
     {},
     {}},
    {"Audience Network banner clicked",
     [](FakeAdNetworks& ads) {
       // The AdMob banner has taken over by now, but the failed banner's handlers are still
       // attached, so its click still gives a toast.
       ads.latest<FakeFbBanner>().fire(&AudienceNetworkBannerEvents::clicked);
     },
     {},
     {"AdViewDidClick"},
     {}},
};

TEST_F(AdLoadsTest, EachEventOfEachLoadLogsToastsAndReloads) {
  for (const EventCase& c : kLoadEvents) {
    SCOPED_TRACE(c.what);
    c.fire(ads());
    // The frame comes between the event and the checks, so that anything the app leaves to its
    // frame loop is included in the row's result.
    app_.frame();
    EXPECT_EQ(app_.take_log_lines(), c.log);
    EXPECT_EQ(app_.take_toasts(), c.toasts);
    EXPECT_EQ(ads().take_calls(), c.calls);
  }
}

// Follows the banner through all three networks: Audience Network has no fill, AdMob is asked and
// has none either, then ironSource is asked. When that fails too, the chain ends.
TEST_F(AdLoadsTest, TheAdmobBannerFailsOverToIronSource) {
  ads().latest<FakeFbBanner>().finish_load(FakeFill::NoFill);
  app_.frame();
  // Drops the results of the first failover, which the table above already covers, so that only
  // AdMob's own events are checked next.
  take_all();
  // Opening and closing the banner only add log lines. The single load call expected below shows
  // that the failed load, and neither of these, moves on to ironSource.
  ads().latest<FakeAdmobBanner>().fire(&AdmobBannerEvents::opened);
  ads().latest<FakeAdmobBanner>().fire(&AdmobBannerEvents::closed);
  ads().latest<FakeAdmobBanner>().finish_load(FakeFill::NoFill);
  app_.frame();
  EXPECT_THAT(
      app_.take_log_lines(),
      ElementsAre("info: HandleAdOpened event received", "info: HandleAdClosed event received",
                  "info: HandleFailedToReceiveAd event received with message: No fill"));
  EXPECT_THAT(app_.take_toasts(), ElementsAre("LoadISBanner"));
  EXPECT_THAT(ads().take_calls(), ElementsAre("ironsource load_banner standard bottom"));

  ads().fake_ironsource().fire(IronSourceErrorEvent::BannerAdLoadFailed, {"No fill"});
  app_.frame();
  EXPECT_THAT(app_.take_toasts(), ElementsAre("BannerAdLoadFailedEvent No fill"));
  EXPECT_THAT(ads().take_calls(), IsEmpty()) << "the last network: no retry";
}

TEST_F(AdLoadsTest, EveryIronSourceEventHasItsToast) {
  // Values chosen to show the order in the text: the toasts print the placement, then the amount,
  // then the reward name, as in "DefaultRewardedVideo: 1 Virtual Item".
  const IronSourcePlacement placement{"DefaultRewardedVideo", "Virtual Item", 1};
  const IronSourceError error{"code 509: No fill"};
  struct Case {
    std::function<void(FakeIronSource&)> fire;
    Strings toasts;
    Strings calls;
  };
  // Toasts are compared exactly, so the trailing space in some of them counts. Only two events
  // lead to an SDK call, the interstitial close and the rewarded video close, and each loads the
  // next ad of its kind. The lambdas that capture by reference use `error` and `placement` from
  // this scope and must not outlive it.
  const Case cases[] = {
      {[](FakeIronSource& is) { is.fire(IronSourceEvent::BannerAdLoaded); },
       {"BannerAdLoadedEvent"},
       {}},
      {[&](FakeIronSource& is) { is.fire(IronSourceErrorEvent::BannerAdLoadFailed, error); },
       {"BannerAdLoadFailedEvent code 509: No fill"},
       {}},
      {[](FakeIronSource& is) { is.fire(IronSourceEvent::BannerAdClicked); },
       {"BannerAdClickedEvent"},
       {}},
      {[](FakeIronSource& is) { is.fire(IronSourceEvent::BannerAdScreenPresented); },
       {"BannerAdScreenPresentedEvent"},
       {}},
      {[](FakeIronSource& is) { is.fire(IronSourceEvent::BannerAdScreenDismissed); },
       {"BannerAdScreenDismissedEvent"},
       {}},
      {[](FakeIronSource& is) { is.fire(IronSourceEvent::BannerAdLeftApplication); },
       {"BannerAdLeftApplicationEvent"},
       {}},
      {[](FakeIronSource& is) { is.fire(IronSourceEvent::InterstitialAdReady); },
       {"InterstitialAdReadyEvent"},
       {}},
      {[&](FakeIronSource& is) { is.fire(IronSourceErrorEvent::InterstitialAdLoadFailed, error); },
       {"InterstitialAdLoadFailedEvent code 509: No fill"},
       {}},
      {[](FakeIronSource& is) { is.fire(IronSourceEvent::InterstitialAdShowSucceeded); },
       {"InterstitialAdShowSucceededEvent"},
       {}},
      {[&](FakeIronSource& is) { is.fire(IronSourceErrorEvent::InterstitialAdShowFailed, error); },
       {"InterstitialAdShowFailedEvent code 509: No fill"},
       {}},
      {[](FakeIronSource& is) { is.fire(IronSourceEvent::InterstitialAdClicked); },
       {"InterstitialAdClickedEvent "},
       {}},
      {[](FakeIronSource& is) { is.fire(IronSourceEvent::InterstitialAdOpened); },
       {"InterstitialAdOpenedEvent"},
       {}},
      {[](FakeIronSource& is) { is.fire(IronSourceEvent::InterstitialAdClosed); },
       {"InterstitialAdClosedEvent ", "LoadISInterstitial"},
       {"ironsource load_interstitial"}},
      {[](FakeIronSource& is) { is.fire(IronSourceEvent::RewardedVideoAdOpened); },
       {"RewardedVideoAdOpenedEvent"},
       {}},
      {[&](FakeIronSource& is) {
         is.fire(IronSourcePlacementEvent::RewardedVideoAdClicked, placement);
       },
       {"RewardedVideoAdClickedEvent placement DefaultRewardedVideo: 1 Virtual Item"},
       {}},
      {[](FakeIronSource& is) { is.fire(IronSourceEvent::RewardedVideoAdClosed); },
       {"RewardedVideoAdClosedEvent", "LoadISRewarded"},
       {"ironsource load_rewarded_video"}},
      {[](FakeIronSource& is) {
         // Both values are fired because the toast spells them "True" and "False", with a capital
         // letter, which a plain C++ conversion would not give.
         is.fire(IronSourceAvailabilityEvent::RewardedVideoAvailabilityChanged, true);
       },
       {"RewardedVideoAvailabilityChangedEvent True"},
       {}},
      {[](FakeIronSource& is) {
         is.fire(IronSourceAvailabilityEvent::RewardedVideoAvailabilityChanged, false);
       },
       {"RewardedVideoAvailabilityChangedEvent False"},
       {}},
      {[](FakeIronSource& is) { is.fire(IronSourceEvent::RewardedVideoAdStarted); },
       {"RewardedVideoAdStartedEvent"},
       {}},
      {[](FakeIronSource& is) { is.fire(IronSourceEvent::RewardedVideoAdEnded); },
       {"RewardedVideoAdEndedEvent"},
       {}},
      {[&](FakeIronSource& is) {
         is.fire(IronSourcePlacementEvent::RewardedVideoAdRewarded, placement);
       },
       {"RewardedVideoAdRewardedEvent DefaultRewardedVideo: 1 Virtual Item"},
       {}},
      {[&](FakeIronSource& is) { is.fire(IronSourceErrorEvent::RewardedVideoAdShowFailed, error); },
       {"RewardedVideoAdShowFailedEvent code 509: No fill"},
       {}},
  };
  for (const Case& c : cases) {
    // Uses the first toast as the label, so each case needs at least one; front() on an empty list
    // is undefined.
    SCOPED_TRACE(c.toasts.front());
    c.fire(ads().fake_ironsource());
    app_.frame();
    EXPECT_EQ(app_.take_toasts(), c.toasts);
    EXPECT_EQ(ads().take_calls(), c.calls);
  }
  // Log lines are not taken inside the loop, so this one check covers all the events above.
  EXPECT_THAT(app_.take_log_lines(), IsEmpty()) << "ironSource events only toast";
}

TEST_F(AdLoadsTest, IronSourceRewardIsNotedAndClearedOnClose) {
  // An empty placement is enough, as this test looks only at the flag and the coins.
  ads().fake_ironsource().fire(IronSourcePlacementEvent::RewardedVideoAdRewarded, {});
  app_.frame();
  EXPECT_TRUE(manager().userRewardedIsRewarded);
  ads().fake_ironsource().fire(IronSourceEvent::RewardedVideoAdClosed);
  app_.frame();
  EXPECT_FALSE(manager().userRewardedIsRewarded);
  // The fallback of -1 tells a key that was never stored from a stored 0, so even writing an
  // unchanged count would fail here.
  EXPECT_EQ(app_.store().get_int("coins", -1), -1) << "ironSource grants nothing";
}

// The rewarded showing that a close rewards: the caller's type and amount, not the SDK's.
struct RewardCase {
  const char* what;
  const char* type;
  bool admob;
  // Read only when `admob` is set; the Audience Network cases have no separate event for earning.
  bool earned;
  // 0 means that nothing is stored before the start, not that a 0 is written.
  int coins_before;
  int coins_after;  // -1: never stored
  Strings toasts;
};

TEST(AdRewardTest, AClosedRewardedVideoHandsOutTheCallersReward) {
  // The amount asked for is 217 in each case. Starting from 5 coins, an earned AdMob video gives 5
  // + 217 = 222. From one below the largest integer the sum would overflow, so the count must stop
  // at the largest. "Skip" gives its own toast and leaves the coins unstored, and an AdMob video
  // closed before earning gives nothing at all.
  const RewardCase cases[] = {
      {"Audience Network, on close alone", "random", false, false, 0, 217, {kUnlocked}},
      {"Audience Network, Skip", "Skip", false, false, 0, -1, {kSkipped}},
      {"AdMob, earned before the close", "random", true, true, 5, 222, {kUnlocked}},
      {"AdMob, closed before earning", "random", true, false, 0, -1, {}},
      {"the count stops at the largest integer",
       "random",
       false,
       false,
       std::numeric_limits<std::int32_t>::max() - 1,
       std::numeric_limits<std::int32_t>::max(),
       {kUnlocked}},
  };
  for (const RewardCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new app for each case, so that coins and flags from one cannot reach the next, and so that
    // the coins are in the store before the app starts.
    AppDriver app(AdLoadsTest::testing_build());
    if (c.coins_before != 0) app.store().set_int("coins", c.coins_before);
    app.start();
    FakeAdNetworks& fakes = app.ads();
    if (c.admob) {
      // Only the network under test gets a filled ad, so the request below has just that one to
      // show.
      fakes.latest<FakeAdmobRewarded>().finish_load(FakeFill::Filled);
    } else {
      fakes.latest<FakeFbRewardedVideo>().finish_load(FakeFill::Filled);
    }
    app.frame();
    // Drops the toasts that came with loading; what remains afterwards belongs to the showing and
    // its close.
    app.take_toasts();
    manager().ShowRewardedVideoAD(c.type, 217);
    if (c.admob) {
      // Both events go to the ad held here, the one that was shown. The close makes the app create
      // another, and latest<...>() would then return that one.
      FakeAdmobRewarded& shown = fakes.latest<FakeAdmobRewarded>();
      // The SDK's amount of 10 differs from the caller's 217 on purpose: if it were used, the
      // coins would be 15 and not 222.
      if (c.earned) shown.fire(&AdmobRewardedEvents::earned_reward, AdmobReward{"Reward", 10});
      shown.fire(&AdmobRewardedEvents::closed);
    } else {
      fakes.latest<FakeFbRewardedVideo>().fire(&AudienceNetworkRewardedVideoEvents::closed);
    }
    app.frame();
    EXPECT_EQ(app.store().get_int("coins", -1), c.coins_after);
    Strings toasts = app.take_toasts();
    // Removes the event toasts, such as "RewardedVideoAdDidClose", and leaves those of the reward.
    // Neither reward text begins with "Rewarded", so neither is lost.
    std::erase_if(toasts, [](const std::string& toast) { return toast.starts_with("Rewarded"); });
    EXPECT_EQ(toasts, c.toasts);
    // Must hold after an unearned close as well, or the next showing could begin with a reward
    // already noted.
    EXPECT_FALSE(manager().userRewarded);
  }
}

// Two networks are ready at first, AdMob and ironSource, while Audience Network has not finished
// loading. The request gives Audience Network a new load and then shows AdMob, the first ready
// one; ironSource gets no call.
TEST_F(AdLoadsTest, ARequestShowsTheFirstReadyNetworkOnly) {
  ads().latest<FakeAdmobInterstitial>().finish_load(FakeFill::Filled);
  ads().fake_ironsource().interstitial_ready = true;
  app_.frame();
  ads().take_calls();
  manager().showInterstitial(0);
  EXPECT_THAT(ads().take_calls(),
              ElementsAre("audience_network interstitial#2 create PLAYABLE",
                          "audience_network interstitial#2 register adManager",
                          "audience_network interstitial#2 load", "admob interstitial#1 show"));

  // The latest ad is #2, created by the request above. Once it is filled, Audience Network comes
  // first and the second request shows it without any new load.
  ads().latest<FakeFbInterstitial>().finish_load(FakeFill::Filled);
  app_.frame();
  manager().showInterstitial(5);
  EXPECT_THAT(ads().take_calls(), ElementsAre("audience_network interstitial#2 show"))
      << "the others are not asked";
}

TEST_F(AdLoadsTest, TheIronSourceBannerIsShownOnlyWhileTheStoredFlagIsOne) {
  // -1 stands for a key that was never written and has to come first, because the later passes
  // write the key and nothing removes it.
  for (const int stored : {-1, 1, 0, 2}) {
    SCOPED_TRACE(stored);
    if (stored != -1) app_.store().set_int("showBannerServerJson", stored);
    manager().ShowISBanner();
    // A missing key counts as 1. The value 2 is there to show that the flag is compared with 1 and
    // not just tested for being non-zero.
    const bool shown = stored == -1 || stored == 1;
    EXPECT_EQ(ads().take_calls(), shown ? Strings{"ironsource display_banner"} : Strings{});
    // When the banner is held back there is no toast either, so the flag is checked before
    // anything is announced.
    EXPECT_EQ(app_.take_toasts(), shown ? Strings{"ShowISBanner"} : Strings{});
  }
}

}  // namespace
}  // namespace tvremote::testing_support
