/*
 * Checks how IsTestMy drives the ironSource SDK from the ad lab's buttons and how it reacts to the
 * SDK's events. Clicks are judged by the calls the fake SDK records and by the toasts, and events
 * are fired on the fake and handled in the next frame. The ad manager listens to the same SDK, so
 * some calls and toasts arrive twice or among others, and those checks allow for it. The release
 * fixture repeats part of the work with the testing flag off, where the toasts must disappear but
 * the work must not.
 */
#include "services/is_test_my.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "services/ad_lab_fixture.hpp"

namespace tvremote::testing_support {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct BannerGate {
  const char* what;
  // Empty leaves the key unwritten, which is a different case from a stored 0.
  std::optional<int> stored;
  bool displays;
};

void PrintTo(const BannerGate& gate, std::ostream* out) {
  *out << gate.what;
}

class IsTestMyBannerGateTest : public AdLabTest,
                               public ::testing::WithParamInterface<BannerGate> {};

// Only a missing value or exactly 1 lets the banner through. A stored 2 blocks it just as 0 does,
// so the switch is not a test for nonzero.
TEST_P(IsTestMyBannerGateTest, ShowsTheBannerOnlyWhileTheStoredSwitchIsOne) {
  // Written after start-up and still obeyed, because the value is read when the button is clicked.
  if (GetParam().stored) app_.store().set_int("showBannerServerJson", *GetParam().stored);
  app_.click("ShowISBannerBtn");
  if (GetParam().displays) {
    EXPECT_THAT(ads().take_calls(), ElementsAre("ironsource display_banner"));
    EXPECT_THAT(app_.take_toasts(), ElementsAre("ShowISBanner"));
  } else {
    EXPECT_THAT(ads().take_calls(), IsEmpty());
    EXPECT_THAT(app_.take_toasts(), IsEmpty()) << "not even a toast";
  }
}

INSTANTIATE_TEST_SUITE_P(Stored, IsTestMyBannerGateTest,
                         ::testing::Values(BannerGate{"Absent", std::nullopt, true},
                                           BannerGate{"One", 1, true}, BannerGate{"Zero", 0, false},
                                           BannerGate{"Two", 2, false}),
                         [](const ::testing::TestParamInfo<BannerGate>& test_case) {
                           return std::string(test_case.param.what);
                         });

TEST_F(AdLabTest, IsTestMyStartsTheSdkAndLoadsAllThreeFormats) {
  // The lab again, to see its start step alone.
  app_.engine().load_scene("ad_lab");
  app_.frame();
  // Discards what the first reload did, so that the lists below hold the second reload alone.
  take_all();
  app_.engine().load_scene("ad_lab");
  app_.frame();
  const Strings calls = calls_with("ironsource");
  EXPECT_THAT(calls, Contains("ironsource init abcdef012"));
  // Other ironSource calls, such as init, come earlier in the list. The last three must be the
  // loads, in this order.
  const Strings loads(calls.end() - 3, calls.end());
  EXPECT_THAT(loads, ElementsAre("ironsource load_banner standard bottom",
                                 "ironsource load_interstitial", "ironsource load_rewarded_video"));
  EXPECT_THAT(app_.take_toasts(),
              ElementsAre("LoadISBanner", "LoadISInterstitial", "LoadISRewarded"));
}

// Each format is clicked twice, first not ready and then ready. A click on an ad that is not ready
// only loads; it does not show the ad once it arrives.
TEST_F(AdLabTest, IsTestMyShowsWhatIsReadyAndLoadsWhatIsNot) {
  app_.click("ShowISInterstitialBtn");
  EXPECT_THAT(ads().take_calls(), ElementsAre("ironsource load_interstitial"));
  EXPECT_THAT(app_.take_toasts(),
              ElementsAre("ShowISInterstitial", "iisInterstitialReady Not ", "LoadISInterstitial"));
  // Readiness is a switch on the fake that the test sets itself.
  ads().fake_ironsource().interstitial_ready = true;
  app_.click("ShowISInterstitialBtn");
  EXPECT_THAT(ads().take_calls(), ElementsAre("ironsource show_interstitial"));
  EXPECT_THAT(app_.take_toasts(), ElementsAre("ShowISInterstitial", "iisInterstitialReady"));

  app_.click("ShowISRewardedBtn");
  EXPECT_THAT(ads().take_calls(), ElementsAre("ironsource load_rewarded_video"));
  // The texts are compared exactly, including their leading and trailing blanks. Unlike the
  // interstitial, this button has no toast of its own before the readiness check.
  EXPECT_THAT(app_.take_toasts(),
              ElementsAre("IronSource.Agent.isRewardedVideoAvailable not ", "LoadISRewarded"));
  ads().fake_ironsource().rewarded_video_available = true;
  app_.click("ShowISRewardedBtn");
  EXPECT_THAT(ads().take_calls(), ElementsAre("ironsource show_rewarded_video"));
  EXPECT_THAT(app_.take_toasts(),
              ElementsAre(" IronSource.Agent.isRewardedVideoAvailable available"));
}

TEST_F(AdLabTest, IsTestMyRecordsTheRewardGrantsNothingAndLoadsTheNextVideoOnClose) {
  FakeIronSource& is = ads().fake_ironsource();
  // The placement's name, amount and item come back in the toast as "DefaultRewardedVideo: 1
  // Virtual Item".
  is.fire(IronSourcePlacementEvent::RewardedVideoAdRewarded,
          IronSourcePlacement{"DefaultRewardedVideo", "Virtual Item", 1});
  app_.frame();
  IsTestMy& lab = lab_component<IsTestMy>(app_, "isTest");
  EXPECT_TRUE(lab.userRewardedIsRewarded);
  EXPECT_THAT(app_.take_toasts(),
              Contains("RewardedVideoAdRewardedEvent DefaultRewardedVideo: 1 Virtual Item"));
  // Closing ends the reward's life: the flag set above is cleared, and the next video is loaded
  // without a click.
  is.fire(IronSourceEvent::RewardedVideoAdClosed);
  app_.frame();
  EXPECT_FALSE(lab.userRewardedIsRewarded);
  EXPECT_THAT(ads().take_calls(), Contains("ironsource load_rewarded_video"));
}

TEST_F(AdLabTest, IsTestMyToastsTheInterstitialClickWithItsTrailingBlank) {
  ads().fake_ironsource().fire(IronSourceEvent::InterstitialAdClicked);
  app_.frame();
  // The ad manager hears the one SDK too and toasts the same text.
  EXPECT_THAT(app_.take_toasts(),
              ElementsAre("InterstitialAdClickedEvent ", "InterstitialAdClickedEvent "));
}

// Both the pause and the resume must reach the SDK, in that order.
TEST_F(AdLabTest, IsTestMyPassesThePausedStateToTheSdk) {
  app_.set_paused(true);
  app_.set_paused(false);
  // The ad manager tells the one ironSource SDK too, so each state arrives twice.
  EXPECT_THAT(
      calls_with("on_application_pause"),
      ElementsAre("ironsource on_application_pause true", "ironsource on_application_pause true",
                  "ironsource on_application_pause false",
                  "ironsource on_application_pause false"));
}

// Still opens the ad lab with the same buttons; only the build's testing flag differs from the
// base fixture.
class IsTestMyReleaseTest : public AdLabTest {
 protected:
  static AppDriverOptions release_lab() {
    AppDriverOptions options = lab_build();
    options.values.ads.game_constants.isTesting = false;
    return options;
  }
  IsTestMyReleaseTest() : AdLabTest(release_lab()) {}
};

TEST_F(IsTestMyReleaseTest, WithoutTheTestingFlagNothingIsToastedButTheWorkIsDone) {
  app_.click("ShowISInterstitialBtn");
  EXPECT_THAT(ads().take_calls(), ElementsAre("ironsource load_interstitial"));
  ads().fake_ironsource().fire(IronSourceErrorEvent::InterstitialAdLoadFailed,
                               IronSourceError{"No fill"});
  // Both events wait for the one frame below, so the empty toast list covers the click, the failed
  // load and the reward together.
  ads().fake_ironsource().fire(IronSourcePlacementEvent::RewardedVideoAdRewarded,
                               IronSourcePlacement{"DefaultRewardedVideo", "Virtual Item", 1});
  app_.frame();
  EXPECT_THAT(app_.take_toasts(), IsEmpty());
  // The reward is recorded although nothing was shown for it, so the flag silences the toast and
  // not the handler.
  EXPECT_TRUE(lab_component<IsTestMy>(app_, "isTest").userRewardedIsRewarded);
}

}  // namespace
}  // namespace tvremote::testing_support
