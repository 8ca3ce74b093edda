/*
 * Starts the app over fake ad SDKs and checks which calls start-up makes, when it makes them, and
 * which AdMob ids the manager settles on. Without server units the networks start within start();
 * with them a download of ids begins at once and the networks follow 3 seconds after the start,
 * whether or not the download has ended. An AdUnitServer plays the download's source, and holding
 * or answering its requests puts the result before or after that mark. A MemoryStore shared by two
 * apps carries ids from one run to the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ads/admob_server.hpp"
#include "ads/google_admob_ad_my.hpp"
#include "platform/singleton.hpp"
#include "support/ad_unit_server.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;

// Compared in order, so a subscription added to the app needs a line at the matching place. The
// whole block stands between the ironSource init and the first loads, which has the handlers in
// place before a load can report.
const std::vector<std::string> kSubscriptions{
    "ironsource subscribe BannerAdLoaded",
    "ironsource subscribe BannerAdLoadFailed",
    "ironsource subscribe BannerAdClicked",
    "ironsource subscribe BannerAdScreenPresented",
    "ironsource subscribe BannerAdScreenDismissed",
    "ironsource subscribe BannerAdLeftApplication",
    "ironsource subscribe InterstitialAdReady",
    "ironsource subscribe InterstitialAdLoadFailed",
    "ironsource subscribe InterstitialAdShowSucceeded",
    "ironsource subscribe InterstitialAdShowFailed",
    "ironsource subscribe InterstitialAdClicked",
    "ironsource subscribe InterstitialAdOpened",
    "ironsource subscribe InterstitialAdClosed",
    "ironsource subscribe RewardedVideoAdOpened",
    "ironsource subscribe RewardedVideoAdClicked",
    "ironsource subscribe RewardedVideoAdClosed",
    "ironsource subscribe RewardedVideoAvailabilityChanged",
    "ironsource subscribe RewardedVideoAdStarted",
    "ironsource subscribe RewardedVideoAdEnded",
    "ironsource subscribe RewardedVideoAdRewarded",
    "ironsource subscribe RewardedVideoAdShowFailed",
};

// Start-up's calls to the three SDKs, in order, with the built-in values.
std::vector<std::string> startup_calls(const std::string& interstitial_unit,
                                       const std::string& rewarded_unit) {
  // Builds the list in three blocks: 5 calls that set up the SDKs and the app-open ad, 21
  // subscriptions and 15 calls for the loads, 41 in all. Only the two AdMob units vary; the
  // Audience Network placements are the test ones that the built-in values lead to.
  std::vector<std::string> calls{
      "admob initialize",
      "admob app_open#1 create ca-app-pub-3940256099942544/3419835294 portrait",
      "admob app_open#1 load",
      "audience_network initialize",
      "ironsource init abcdef012",
  };
  calls.insert(calls.end(), kSubscriptions.begin(), kSubscriptions.end());
  const std::vector<std::string> loads{
      "audience_network banner#1 create IMG_16_9_APP_INSTALL height50",
      "audience_network banner#1 register adManager",
      "audience_network banner#1 load",
      "admob interstitial#1 create " + interstitial_unit,
      "admob interstitial#1 load",
      "admob rewarded#1 create " + rewarded_unit,
      "admob rewarded#1 load",
      "audience_network interstitial#1 create PLAYABLE",
      "audience_network interstitial#1 register adManager",
      "audience_network interstitial#1 load",
      "audience_network rewarded_video#1 create VID_HD_9_16_39S_LINK",
      "audience_network rewarded_video#1 register adManager",
      "audience_network rewarded_video#1 load",
      "ironsource load_interstitial",
      "ironsource load_rewarded_video",
  };
  calls.insert(calls.end(), loads.begin(), loads.end());
  return calls;
}

// Kept as std::string because startup_calls takes strings and joins them to the call texts.
const std::string kTestInterstitial(kTestInterstitialUnit);
const std::string kTestRewarded(kTestRewardedUnit);

// Const, as the tests only read ids through it; the one that asks for ads looks the manager up
// itself.
const GoogleAdmobAdMy& manager() {
  return checked_instance<GoogleAdmobAdMy>();
}

// Tells that the download ended, not that it succeeded: success and failure both log a line with
// this tag. It reads the log without emptying it, so it can be polled. Where success matters, the
// tests look at adUnitsLoaded.
bool download_finished(AppDriver& app) {
  for (const std::string& line : app.log_lines()) {
    if (line.find("[AdmobServer]") != std::string::npos) return true;
  }
  return false;
}

// Takes only the URL from the server, so the caller must keep the server alive while the app runs.
// The tests declare it before the AppDriver, which is therefore destroyed first.
AppDriverOptions with_server_units(const AdUnitServer& server) {
  AppDriverOptions options;
  options.values.ads.ad_manager.serverAdUnitsEnabled = true;
  options.values.ads.jsonFileURL = server.url();
  options.http = HttpAccess::Curl;
  return options;
}

// No time is advanced, so the complete list must be there as soon as start() returns.
TEST(AdStartupTest, WithoutServerUnitsTheNetworksStartInTheStartStepInOrder) {
  AppDriver app;
  app.start();
  EXPECT_THAT(app.ads().calls(), ElementsAreArray(startup_calls(kTestInterstitial, kTestRewarded)));
}

TEST(AdStartupTest, WithServerUnitsTheNetworksStartThreeSecondsLater) {
  AdUnitServer server;
  // Held, so that the networks start with the ids of the start whatever the download's speed.
  server.hold_requests();
  AppDriver app(with_server_units(server));
  app.start();
  EXPECT_THAT(app.ads().calls(), IsEmpty());
  // Closes in on the mark from below: nothing may have happened at 2.99 s, and the remaining 0.01
  // s must bring the whole list.
  app.advance(2.99);
  EXPECT_THAT(app.ads().calls(), IsEmpty());
  app.advance(0.01);
  EXPECT_THAT(app.ads().calls(), ElementsAreArray(startup_calls(kTestInterstitial, kTestRewarded)));
  // Lets the held request finish. The single request counted afterwards shows that the start of
  // the networks did not begin a second download.
  server.gate().open();
  ASSERT_TRUE(app.run_until([&] { return download_finished(app); }, "download"));
  EXPECT_EQ(server.requests(), 1) << "the download starts with the manager";
}

TEST(AdStartupTest, WithoutShowBannerAdNoBannerIsLoaded) {
  AppDriverOptions options;
  options.values.ads.ad_manager.showBannerAd = false;
  AppDriver app(options);
  app.start();
  EXPECT_THAT(app.ads().calls(), Not(Contains("audience_network banner#1 load")));
  // Without this check, an app that loads nothing at all would pass as well.
  EXPECT_THAT(app.ads().calls(), Contains("admob interstitial#1 load"));
}

// With fbTestAds off, the real placement ids must reach both the SDK calls and the manager's
// fields, instead of the test names such as PLAYABLE.
TEST(AdStartupTest, RealPlacementsAreKeptWithoutFbTestAds) {
  AppDriverOptions options;
  options.values.ads.ad_manager.fbTestAds = false;
  AppDriver app(options);
  app.start();
  EXPECT_THAT(app.ads().calls(),
              Contains("audience_network interstitial#1 create 111111111111111_333333333333333"));
  EXPECT_EQ(manager().fbBannerAdId, "111111111111111_2222222222222222");
  EXPECT_EQ(manager().fbVideoAdId, "111111111111111_444444444444444");
}

// Which AdMob ids start-up settles on.
struct IdCase {
  const char* what;
  // False overrides the setting of with_server_units, and then no download is waited for.
  bool server_units;
  // The download's answer; the status 0 leaves the server unused.
  int status;
  const char* body;
  // What an earlier run stored; null: nothing.
  const char* stored_banner;
  // Null and an empty string differ: null leaves the key out of the store, while an empty string
  // is stored and counts as an id.
  const char* stored_interstitial;
  // Either of the two flags brings in the test units; where they differ is the toasts, which have
  // a test of their own.
  bool is_testing;
  bool test_ads;
  // The ids expected on the manager once the networks have started.
  const char* banner;
  const char* interstitial;
  const char* rewarded;
};

// The editor, stored/ and dl/ values all differ from each other and from the test units, so a
// final id shows which source it came from.
constexpr const char* kEditorBanner = "ca-app-pub-1111111111111111/1111111111";
constexpr const char* kEditorInterstitial = "ca-app-pub-1111111111111111/2222222222";
constexpr const char* kEditorRewarded = "ca-app-pub-1111111111111111/3333333333";
constexpr const char* kDownloaded =
    R"({"AppID":"ca-app-pub-2~1","BannerID":"dl/banner","InterstitialID":"dl/inter",)"
    R"("RewardID":"dl/reward"})";

// Together the rows fix the order of precedence. Test units beat everything; next, with server
// units on, comes whatever the store holds, which a finished download has just overwritten; the
// editor ids come last. The row with the empty banner also expects an empty rewarded id, because
// its file has no RewardID and a missing id is stored as empty.
const IdCase kIdCases[] = {
    {"off: the editor ids, whatever is stored", false, 0, "", "stored/banner", "stored/inter",
     false, false, kEditorBanner, kEditorInterstitial, kEditorRewarded},
    {"on: this run's download, stored as it comes", true, 200, kDownloaded, nullptr, nullptr, false,
     false, "dl/banner", "dl/inter", "dl/reward"},
    {"on, download failed: an earlier run's stored ids", true, 404, "", "stored/banner",
     "stored/inter", false, false, "stored/banner", "stored/inter", kEditorRewarded},
    {"on, download failed, nothing stored: the editor ids", true, 404, "", nullptr, nullptr, false,
     false, kEditorBanner, kEditorInterstitial, kEditorRewarded},
    {"on: an empty downloaded id is stored, and the stored id wins even empty", true, 200,
     R"({"BannerID":"","InterstitialID":"dl/inter"})", "stored/banner", nullptr, false, false, "",
     "dl/inter", ""},
    {"on, empty ids stored by an earlier run: empty ids", true, 404, "", "", "", false, false, "",
     "", kEditorRewarded},
    {"testing: the test units over the download", true, 200, kDownloaded, nullptr, nullptr, true,
     false, "ca-app-pub-3940256099942544/6300978111", "ca-app-pub-3940256099942544/1033173712",
     "ca-app-pub-3940256099942544/5224354917"},
    {"test ads: the test units over the stored ids", true, 404, "", "stored/banner", "stored/inter",
     false, true, "ca-app-pub-3940256099942544/6300978111",
     "ca-app-pub-3940256099942544/1033173712", "ca-app-pub-3940256099942544/5224354917"},
};

TEST(AdStartupTest, ChoosesTheAdmobIds) {
  for (const IdCase& c : kIdCases) {
    SCOPED_TRACE(c.what);
    AdUnitServer server;
    server.answer(c.status, c.body);
    MemoryStore store;
    if (c.stored_banner != nullptr) store.set_string("BannerId", c.stored_banner);
    if (c.stored_interstitial != nullptr) store.set_string("InterstitialId", c.stored_interstitial);
    AppDriverOptions options = with_server_units(server);
    // The app gets a pointer, so the store has to outlive it; it is declared earlier in the loop
    // body for that reason.
    options.store = &store;
    options.values.ads.ad_manager.serverAdUnitsEnabled = c.server_units;
    options.values.ads.ad_manager.admobBannerId = kEditorBanner;
    options.values.ads.ad_manager.admobInterstitialId = kEditorInterstitial;
    options.values.ads.ad_manager.admobRewardedVideoId = kEditorRewarded;
    options.values.ads.game_constants.isTesting = c.is_testing;
    options.values.ads.game_constants.isTestAdEnabled = c.test_ads;
    AppDriver app(options);
    app.start();
    // With the setting off no download line is ever logged, and waiting for one would fail the
    // case.
    if (c.server_units) {
      // Within the 3 s, as a quick server answers.
      ASSERT_TRUE(app.run_until([&] { return download_finished(app); }, "download result"));
    }
    // Carries the run past the 3-second mark, so that the manager has picked its ids and the
    // networks have started.
    app.advance(3.0);

    EXPECT_EQ(manager().admobBannerId, c.banner);
    EXPECT_EQ(manager().admobInterstitialId, c.interstitial);
    EXPECT_EQ(manager().admobRewardedVideoId, c.rewarded);
    // The id must also reach the SDK, not just the manager's field.
    EXPECT_THAT(app.ads().calls(),
                Contains("admob interstitial#1 create " + std::string(c.interstitial)));
    const bool test_units = c.is_testing || c.test_ads;
    EXPECT_EQ(app.toasts().empty() ? "" : app.toasts().front(),
              test_units ? "Using Test Ad Units " : "");
  }
}

TEST(AdStartupTest, TestToastsOnlyInTestingBuilds) {
  struct Case {
    bool is_testing;
    bool test_ads;
    std::vector<std::string> toasts;
  };
  // The ad flag alone switches the units and shows the one toast about it; the testing flag adds
  // the toasts of the two ironSource loads.
  const Case cases[] = {
      {false, false, {}},
      {false, true, {"Using Test Ad Units "}},
      {true, false, {"Using Test Ad Units ", "LoadISInterstitial", "LoadISRewarded"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "isTesting " << c.is_testing << ", isTestAdEnabled " << c.test_ads);
    AppDriverOptions options;
    options.values.ads.game_constants.isTesting = c.is_testing;
    options.values.ads.game_constants.isTestAdEnabled = c.test_ads;
    AppDriver app(options);
    app.start();
    EXPECT_EQ(app.toasts(), c.toasts);
  }
}

// Plays two runs on one store. In the first the download ends too late, so the manager keeps the
// ids it started with while the store takes the new ones; in the second the download fails and the
// manager starts with the stored ones.
TEST(AdStartupTest, ADownloadAfterTheThreeSecondsServesTheNextRun) {
  MemoryStore store;
  store.set_string("BannerId", "earlier/banner");
  AdUnitServer server;
  server.answer(200, kDownloaded);
  server.hold_requests();
  {
    AppDriverOptions options = with_server_units(server);
    options.store = &store;
    AppDriver app(options);
    app.start();
    // Makes sure that the request has reached the server before time moves on, so the download is
    // really under way at the mark.
    ASSERT_TRUE(server.gate().wait_until_entered());
    app.advance(3.0);
    EXPECT_EQ(manager().admobBannerId, "earlier/banner");
    // Only a banner id was stored, so the interstitial falls back to the built-in unit.
    EXPECT_EQ(manager().admobInterstitialId, kTestInterstitial);

    server.gate().open();
    // Waits for success rather than for any log line, because the store is checked next.
    ASSERT_TRUE(app.run_until([] { return AdmobServer::adUnitsLoaded; }, "download"));
    EXPECT_EQ(manager().admobBannerId, "earlier/banner") << "the running manager keeps its ids";
    EXPECT_EQ(store.get_string("BannerId", ""), "dl/banner");
  }
  // With a failing server, the dl/ ids expected below can come only from the store.
  server.answer(404, "");
  AppDriverOptions next_run = with_server_units(server);
  next_run.store = &store;
  AppDriver app(next_run);
  app.start();
  ASSERT_TRUE(app.run_until([&] { return download_finished(app); }, "the next run's download"));
  app.advance(3.0);
  EXPECT_FALSE(AdmobServer::adUnitsLoaded) << "a run starts without downloaded ids";
  EXPECT_EQ(manager().admobBannerId, "dl/banner");
  EXPECT_EQ(manager().admobRewardedVideoId, "dl/reward");
}

// No time is advanced after the start, so both calls fall within the 3 seconds before the networks
// exist. They are counted as requests but must not reach an SDK.
TEST(AdStartupTest, EntryPointsBeforeStartUpReturnAndSkipTheNetworks) {
  AdUnitServer server;
  AppDriver app(with_server_units(server));
  app.start();
  checked_instance<GoogleAdmobAdMy>().showInterstitial(0);
  checked_instance<GoogleAdmobAdMy>().ShowRewardedVideoAD("random", 217);
  app.frame();
  EXPECT_EQ(app.ad_request_count(), 2u);
  EXPECT_THAT(app.ads().calls(), IsEmpty());
}

}  // namespace
}  // namespace tvremote::testing_support
