/*
 * Opens the ad lab scene through a start scene override and compares it with a table of component
 * groups, state labels and operation buttons. Each test builds its own AppDriver, starts it and
 * waits for the scene before touching an object, because the loading screen runs first. The last
 * test leaves the override out and lands in the test scene.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

using ::testing::HasSubstr;

AppDriverOptions opening_on(const char* scene) {
  AppDriverOptions options;
  options.values.start_scene = scene;
  return options;
}

TEST(AdLabSceneTest, OpensAfterTheLoadingScreenAndBackLeadsToTheStartScreen) {
  AppDriver app(opening_on("ad_lab"));
  app.start();
  EXPECT_EQ(app.scene(), "loading") << "the loading screen still comes first";
  ASSERT_TRUE(app.wait_for_scene("ad_lab"));

  // A group per component with a label of its state and a button per public operation.
  const struct {
    const char* group;
    const char* state;
    std::vector<const char*> buttons;
  } groups[] = {
      {"faceBookAds",
       "faceBookAdsState",
       {"LoadInterstitial", "ShowInterstitial", "LoadRewardedVideo", "ShowRewardedVideo",
        "LoadBanner"}},
      {"isTest",
       "isTestState",
       {"LoadISBanner", "ShowISBanner", "LoadISInterstitial", "ShowISInterstitial",
        "LoadISRewarded", "ShowISRewarded"}},
      {"pelmarAdx",
       "pelmarAdxState",
       {"RequestBanner", "RequestinterstitialADX", "ShowInterstitialADX", "RequestrewardedADX",
        "ShowRewardedAd", "AppOpenRequest"}},
      {"ombraAds",
       "ombraAdsState",
       {"initializeOmbraAds", "showOmbraBannerAd", "OnInitializationComplete", "OnOmbraAdsAdLoaded",
        "OnOmbraAdsShowStart", "OnOmbraAdsShowClick"}},
  };
  // Objects are found by derived names: "LoadBanner" must give a button "LoadBannerBtn" under its
  // group and a label "LoadBannerBtnLabel" that reads "LoadBanner". Renaming an operation
  // therefore means changing the scene and this table together.
  for (const auto& group : groups) {
    EXPECT_EQ(app.object(group.state).parent()->name(), group.group);
    EXPECT_FALSE(app.text(group.state).empty()) << group.state;
    for (const char* operation : group.buttons) {
      SceneObject& button = app.object(std::string(operation) + "Btn");
      EXPECT_EQ(button.parent()->name(), group.group) << operation;
      EXPECT_EQ(app.text(std::string(operation) + "BtnLabel"), operation);
    }
  }
  EXPECT_THAT(app.text("faceBookAdsState"), HasSubstr("isTesting yes"))
      << "the lab shows the component's toasts by default";

  app.press_back();
  EXPECT_TRUE(app.wait_for_scene("app_start"));
}

TEST(AdLabSceneTest, ALabelFollowsItsComponent) {
  AppDriver app(opening_on("ad_lab"));
  app.set_internet_reachable(true);
  app.start();
  ASSERT_TRUE(app.wait_for_scene("ad_lab"));
  // One load that ends without an ad moves the counter to 1 of 5. The frame after it gives the
  // label its chance to pick up the new value.
  app.ads().latest<FakeFbInterstitial>().finish_load(FakeFill::NoFill);
  app.frame();
  EXPECT_THAT(app.text("faceBookAdsState"), HasSubstr("adCounterInterFB 1 of 5"));
}

TEST(AdLabSceneTest, WithoutTheOverrideTheLoadingScreenMakesItsOwnChoice) {
  AppDriver app;
  app.start();
  EXPECT_TRUE(app.wait_for_scene("test")) << "without the override, the loading screen's choice";
}

}  // namespace
}  // namespace tvremote::testing_support
