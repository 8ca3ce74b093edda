/*
 * Drives the whole app through its loading screen and its settings popup. The loading tests check
 * how long the bar takes and which scene follows, depending on what was stored before the app
 * started. The popup tests toggle haptics and compare the button's highlight, the stored value and
 * the vibrations counted by the driver.
 */
#include <gtest/gtest.h>

#include <string>

#include "screens/screen_paths.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

TEST(LoadingScreenTest, BarIsFullAfterAbout048SecondsAndLeadsToTestOnAFreshInstall) {
  AppDriver app;
  app.start();
  // 28 frames of 1/60 s fill 2.1 × 28/60 = 0.98 of the bar; the 29th fills it.
  for (int frame = 0; frame < 28; ++frame) app.frame();
  EXPECT_NEAR(app.slider_value("loadingSlider"), 0.98f, 1e-4f);
  EXPECT_EQ(app.scene(), "loading");
  EXPECT_EQ(app.ad_request_count(), 0u);

  // 2.1 × 29/60 is 1.015, past the full bar, after about 0.483 s. The scene change and the first
  // ad request both happen in this frame.
  app.frame();
  EXPECT_EQ(app.scene(), "test");
  EXPECT_EQ(app.ad_request_count(), 1u);
}

TEST(LoadingScreenTest, ReturningUserGoesToTheStartScreen) {
  AppDriver app;
  store_returning_user(app, 3);
  app.start();
  ASSERT_TRUE(app.wait_for_scene("app_start"));
  EXPECT_EQ(app.ad_request_count(), 1u);
}

// Any value but 0 marks a returning user, not only the 1 the app writes itself.
TEST(LoadingScreenTest, AnyStoredChoiceButZeroLeadsToTheStartScreen) {
  for (const int stored : {2, -1}) {
    SCOPED_TRACE(stored);
    AppDriver app;
    store_returning_user(app, 3);
    // Must follow the helper, which stores 1 under the same key, and precede start().
    app.store().set_int("isRemoteSelected", stored);
    app.start();
    EXPECT_TRUE(app.wait_for_scene("app_start"));
  }
}

TEST(LoadingScreenTest, ConfiguredSpeedSetsTheTimeToFill) {
  for (const float speed : {0.5f, 1.0f, 4.0f}) {
    SCOPED_TRACE("loadingSpeed " + std::to_string(speed));
    AppDriver app({.values = {.loading_speed = speed}});
    app.start();
    ASSERT_TRUE(app.wait_for_scene("test", 10.0));
    // The bar fills, and the scene changes, in the frame that reaches 1 / speed (give or take
    // the rounding of summed frame times).
    const double fill_time = 1.0 / speed;
    // At speed 4 the bar needs 0.25 s, so the scene must change between 0.249 and about 0.268 s.
    EXPECT_GT(app.engine().time(), fill_time - 1e-3);
    EXPECT_LT(app.engine().time(), fill_time + 1.0 / 60 + 1e-3);
  }
}

class SettingsPopupTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop as well.
  void open_settings() {
    ASSERT_NO_FATAL_FAILURE(open_remote(app_));
    ASSERT_FALSE(app_.visible("hapticBtn")) << "the popup sits on the closed settings panel";
    app_.click("settingBtn");
    ASSERT_TRUE(app_.visible("hapticBtn"));
    clear_takes(app_);
  }
  // The fallback of -1 tells a value never stored from a stored 0.
  int stored_haptic() { return app_.store().get_int("SettingHapticPref", -1); }

  AppDriver app_;
};

TEST_F(SettingsPopupTest, ToggleSwitchesOffSilentlyAndOnWithOneVibration) {
  ASSERT_NO_FATAL_FAILURE(open_settings());
  EXPECT_TRUE(app_.highlighted("hapticBtn")) << "haptics are on until switched off";

  app_.click("hapticBtn");
  EXPECT_FALSE(app_.highlighted("hapticBtn"));
  EXPECT_EQ(stored_haptic(), 0);
  EXPECT_EQ(app_.take_vibrations(), 0u);

  app_.click("hapticBtn");
  EXPECT_TRUE(app_.highlighted("hapticBtn"));
  EXPECT_EQ(stored_haptic(), 1);
  EXPECT_EQ(app_.take_vibrations(), 1u);
  EXPECT_TRUE(app_.take_ad_requests().empty()) << "the toggle asks for no ad";
}

TEST_F(SettingsPopupTest, StoredValueOtherThanOneShowsOffAndTheNextClickStoresOne) {
  // Stored before open_settings(), which starts the app.
  app_.store().set_int("SettingHapticPref", 7);
  ASSERT_NO_FATAL_FAILURE(open_settings());
  EXPECT_FALSE(app_.highlighted("hapticBtn"));
  app_.click("hapticBtn");
  EXPECT_EQ(stored_haptic(), 1);
  EXPECT_TRUE(app_.highlighted("hapticBtn"));
}

TEST_F(SettingsPopupTest, KeysSendWithoutVibratingOnceHapticsAreOff) {
  ASSERT_NO_FATAL_FAILURE(open_settings());
  app_.click("hapticBtn");
  app_.click("settingPanel");
  ASSERT_FALSE(app_.shown("settingPanel"));
  // Drops whatever the toggle and the closing click left behind, so the counts below belong to the
  // volume key alone.
  clear_takes(app_);

  app_.click("volume_up");
  EXPECT_EQ(app_.take_sent_signals().size(), 1u);
  EXPECT_EQ(app_.take_vibrations(), 0u);
}

}  // namespace
}  // namespace tvremote::testing_support
