/*
 * Walks the start screen and the model screen by clicks and back presses and checks scenes, texts,
 * toasts, stored values and ad requests. The helpers of screen_paths.hpp leave the take counters
 * empty, so a count of one belongs to the action under test. Each take also empties its counter,
 * which is why the order of takes and clicks matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/screen_paths.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

TEST(StartScreenTest, ShowsTheBareNumberWhereTheModelScreenSaysRemote) {
  AppDriver app;
  // A fatal failure inside the helper returns only from the helper; this wrapper ends the test
  // too.
  ASSERT_NO_FATAL_FAILURE(open_start_screen(app, 12));
  EXPECT_EQ(app.text("remoteNumber"), "12");
  EXPECT_FALSE(app.shown("exitDialog"));
  app.click("startAppBtn");
  EXPECT_EQ(app.text("remoteNumber"), "Remote 12");
}

TEST(StartScreenTest, StartLeadsToModelAndChangeRemoteToTestEachAfterAnAd) {
  struct Case {
    const char* button;
    const char* scene;
  };
  for (const Case& action : {Case{"startAppBtn", "model"}, Case{"changeRemoteBtn", "test"}}) {
    SCOPED_TRACE(action.button);
    AppDriver app;
    ASSERT_NO_FATAL_FAILURE(open_start_screen(app));
    app.click(action.button);
    EXPECT_EQ(app.scene(), action.scene);
    EXPECT_EQ(app.take_ad_requests().size(), 1u);
  }
}

TEST(StartScreenTest, ExitDialogAsksOnBackStaysOnNoAndQuitsOnYesWithoutAnAd) {
  AppDriver app;
  ASSERT_NO_FATAL_FAILURE(open_start_screen(app));

  // The second press finds the dialog already open: it stays open and an ad is requested again.
  for (int press = 0; press < 2; ++press) {
    app.press_back();
    EXPECT_TRUE(app.shown("exitDialog"));
    EXPECT_EQ(app.take_ad_requests().size(), 1u);
  }
  app.click("noBtn");
  EXPECT_FALSE(app.shown("exitDialog"));
  EXPECT_EQ(app.take_ad_requests().size(), 1u);
  EXPECT_FALSE(app.quit_requested());

  app.press_back();
  // Drops the request made by the back press, so that the check after Yes sees that click alone.
  app.take_ad_requests();
  app.click("yesBtn");
  EXPECT_FALSE(app.shown("exitDialog"));
  EXPECT_TRUE(app.take_ad_requests().empty());
  ASSERT_TRUE(app.quit_requested());
  EXPECT_EQ(app.engine().run(), 0) << "the run ends cleanly";
}

class ModelChoiceTest : public ::testing::TestWithParam<int> {};

TEST_P(ModelChoiceTest, StoresTheModelToastsItAndOpensTheRemote) {
  const int model = GetParam();
  AppDriver app;
  ASSERT_NO_FATAL_FAILURE(open_model_screen(app, 12));
  app.click("modelButton" + std::to_string(model));
  // The fallback 0 is neither model, so a missing write cannot pass.
  EXPECT_EQ(app.store().get_int("ModelSelectByUser", 0), model);
  EXPECT_EQ(app.take_toasts(),
            std::vector<std::string>{"Remote 12 Model " + std::to_string(model) + " Selected "});
  EXPECT_EQ(app.take_ad_requests().size(), 1u);
  EXPECT_EQ(app.scene(), "main");
}

INSTANTIATE_TEST_SUITE_P(Models, ModelChoiceTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace tvremote::testing_support
