/*
 * Clicks through one component and reads the result back from its `showBanner` flag and from the
 * app log. The buttons either flip that flag or write log lines, and one test calls a method
 * directly to give it an argument that no button passes.
 */
#include "services/ombra_ads_testing_my.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/ad_lab_fixture.hpp"

namespace tvremote::testing_support {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The label is read after the first click only. The log is taken once at the end, so being empty
// covers both flips.
TEST_F(AdLabTest, OmbraBannerSwitchFlipsAndTwoFlipsLeaveItAsItWas) {
  OmbraAdsTestingMy& ombra = lab_component<OmbraAdsTestingMy>(app_, "ombraAds");
  EXPECT_FALSE(ombra.showBanner);
  app_.click("showOmbraBannerAdBtn");
  EXPECT_TRUE(ombra.showBanner);
  EXPECT_THAT(app_.text("ombraAdsState"), ::testing::HasSubstr("showBanner yes"));
  app_.click("showOmbraBannerAdBtn");
  EXPECT_FALSE(ombra.showBanner);
  EXPECT_THAT(app_.take_log_lines(), IsEmpty());
}

// Five clicks must give exactly five lines in click order, as `ElementsAre` rejects an extra or
// missing one.
TEST_F(AdLabTest, OmbraOperationsOnlyWriteTheirLogLines) {
  for (const char* button : {"initializeOmbraAds", "OnInitializationComplete", "OnOmbraAdsAdLoaded",
                             "OnOmbraAdsShowStart", "OnOmbraAdsShowClick"}) {
    app_.click(std::string(button) + "Btn");
  }
  EXPECT_THAT(app_.take_log_lines(),
              ElementsAre("info: Linux supported by Advertisement", "info: Init Success",
                          "info: Load Success: Interstitial_Android",
                          "info: OnOmbraAdsShowStart: Interstitial_Android",
                          "info: OnOmbraAdsShowClick: Interstitial_Android"));
  EXPECT_THAT(ads().take_calls(), IsEmpty()) << "it never talks to an ad network";
  EXPECT_THAT(app_.take_toasts(), IsEmpty());
}

TEST_F(AdLabTest, OmbraLoadedWithAnEmptyPlacementWritesThePrefixAlone) {
  lab_component<OmbraAdsTestingMy>(app_, "ombraAds").OnOmbraAdsAdLoaded("");
  EXPECT_THAT(app_.take_log_lines(), ElementsAre("info: Load Success: "));
}

}  // namespace
}  // namespace tvremote::testing_support
