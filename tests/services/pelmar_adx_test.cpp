/*
 * Drives one component's app open, banner, interstitial and rewarded ads through the scripted
 * networks. A test ends a load or fires an event on the latest fake ad, runs a frame so that the
 * app reacts, then reads the recorded SDK calls or the log. Taking the calls or log lines also
 * clears them for the next step, so the takes whose result is dropped mark where a check begins.
 */
#include "services/pelmar_adx.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/ad_lab_fixture.hpp"

namespace tvremote::testing_support {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

TEST_F(AdLabTest, PelmarAdxOffersTheAppOpenAdOnEveryResumeAndNeverOnPause) {
  ads().latest<FakeAdmobAppOpen>().finish_load(FakeFill::Filled);
  app_.frame();
  // Drops the calls made while loading, whose names would otherwise match "app_open" in the first
  // check on pausing.
  ads().take_calls();
  for (int resume = 1; resume <= 3; ++resume) {
    SCOPED_TRACE(resume);
    app_.set_paused(true);
    EXPECT_THAT(calls_with("app_open"), IsEmpty());
    app_.set_paused(false);
    EXPECT_THAT(calls_with("app_open"), Contains(::testing::EndsWith(" show")));
    // Dismissed: the helper loads the next one, shown on the next resume.
    ads().latest<FakeAdmobAppOpen>().fire(&AdmobAppOpenEvents::closed);
    // This frame must run before `latest` is asked again, so that the ad filled next is the
    // replacement and not the one just closed.
    app_.frame();
    ads().latest<FakeAdmobAppOpen>().finish_load(FakeFill::Filled);
    app_.frame();
    ads().take_calls();
  }
}

TEST_F(AdLabTest, PelmarAdxBannerComesOnlyOnRequestAtTheTopAndKeepsTheEarlierOne) {
  PelmarADX& adx = lab_component<PelmarADX>(app_, "pelmarAdx");
  EXPECT_EQ(adx.bannerView, nullptr);
  // A baseline, since the scene may hold other banners. Two requests must raise it by two: if the
  // second request destroyed the earlier banner, the count would rise by one only.
  const std::size_t banners = ads().live_count<FakeAdmobBanner>();
  app_.click("RequestBannerBtn");
  const Strings calls = ads().take_calls();
  // An assertion that ends the test, because the next lines index both elements.
  ASSERT_THAT(calls, SizeIs(2));
  EXPECT_THAT(calls[0], ::testing::EndsWith(" create /6499/example/banner standard top"));
  EXPECT_THAT(calls[1], ::testing::EndsWith(" load"));
  app_.click("RequestBannerBtn");
  EXPECT_EQ(ads().live_count<FakeAdmobBanner>(), banners + 2);
  ads().latest<FakeAdmobBanner>().finish_load(FakeFill::Filled);
  app_.frame();
  EXPECT_THAT(app_.take_log_lines(), Contains("info: HandleAdLoaded event received"));
}

// The click after a failed load must create and load a new ad. That ad is then filled, and still
// no show call may follow, which proves that the earlier click was not remembered.
TEST_F(AdLabTest, PelmarAdxShowAfterAFailedLoadRequestsANewAdAndShowsNothing) {
  ads().latest<FakeAdmobInterstitial>().finish_load(FakeFill::NoFill);
  app_.frame();
  EXPECT_THAT(app_.take_log_lines(),
              ElementsAre("info: HandleFailedToReceiveAd event received with message: No fill"));
  ads().take_calls();
  app_.click("ShowInterstitialADXBtn");
  const Strings calls = ads().take_calls();
  ASSERT_THAT(calls, SizeIs(2));
  EXPECT_THAT(calls[0], ::testing::EndsWith(" create /6499/example/interstitial"));
  EXPECT_THAT(calls[1], ::testing::EndsWith(" load"));
  ads().latest<FakeAdmobInterstitial>().finish_load(FakeFill::Filled);
  app_.frame();
  EXPECT_THAT(calls_with(" show"), IsEmpty()) << "the new ad waits for the next show request";
}

TEST_F(AdLabTest, PelmarAdxRewardIsOnlyLoggedAndTheClosedAdIsReplaced) {
  FakeAdmobRewarded& first = ads().latest<FakeAdmobRewarded>();
  first.finish_load(FakeFill::Filled);
  app_.frame();
  app_.click("ShowRewardedAdBtn");
  EXPECT_THAT(calls_with(" show"), ElementsAre(first.name() + " show"));
  // A copy taken while the ad is certain to exist: once it is closed the component replaces it, so
  // `first` is not read after the next frame.
  const std::string first_name = first.name();
  // Both events are fired before a single frame, so the expected log also fixes their order:
  // reward first, then closed.
  first.fire(&AdmobRewardedEvents::earned_reward, AdmobReward{"coins", 10});
  first.fire(&AdmobRewardedEvents::closed);
  app_.frame();
  EXPECT_THAT(app_.take_log_lines(),
              ElementsAre("info: HandleRewardedAdLoaded event received",
                          "info: HandleRewardedAdRewarded event received for 10 coins",
                          "info: HandleRewardedAdClosed event received"));
  EXPECT_NE(ads().latest<FakeAdmobRewarded>().name(), first_name);
  EXPECT_EQ(app_.store().get_int("coins", 0), 0) << "nothing is granted";
  EXPECT_THAT(app_.take_toasts(), IsEmpty()) << "events are only logged";
}

// The amounts tell number formats apart. Six significant digits would turn 1234567.25 into
// 1.23457e+06 and 1e6 into 1e+06, while a fixed six decimals would write 2.5 as 2.500000. The log
// is taken on each pass, so every case must write exactly one line.
TEST_F(AdLabTest, PelmarAdxWritesTheRewardInGeneralDecimalNotation) {
  const struct {
    double amount;
    const char* text;
  } cases[] = {{2.5, "2.5"}, {1e6, "1000000"}, {0.1, "0.1"}, {1234567.25, "1234567.25"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ads().latest<FakeAdmobRewarded>().fire(&AdmobRewardedEvents::earned_reward,
                                           AdmobReward{"gems", c.amount});
    app_.frame();
    EXPECT_THAT(app_.take_log_lines(),
                ElementsAre("info: HandleRewardedAdRewarded event received for " +
                            std::string(c.text) + " gems"));
  }
}

TEST_F(AdLabTest, PelmarAdxClosedInterstitialLoadsTheNextOne) {
  FakeAdmobInterstitial& first = ads().latest<FakeAdmobInterstitial>();
  first.finish_load(FakeFill::Filled);
  app_.frame();
  app_.click("ShowInterstitialADXBtn");
  const std::string first_name = first.name();
  ads().take_calls();
  first.fire(&AdmobInterstitialEvents::closed);
  app_.frame();
  const Strings calls = ads().take_calls();
  ASSERT_THAT(calls, SizeIs(2));
  EXPECT_THAT(calls[0], ::testing::EndsWith(" create /6499/example/interstitial"));
  EXPECT_THAT(calls[1], ::testing::EndsWith(" load"));
  EXPECT_NE(ads().latest<FakeAdmobInterstitial>().name(), first_name);
}

}  // namespace
}  // namespace tvremote::testing_support
