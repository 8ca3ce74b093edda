/*
 * Drives the store features from the user's side: the review prompt behind the rate button, the
 * privacy policy link and the update check made at start. The first test uses a simulated store
 * with real delays and prompts, while the others read and answer the driver's store services
 * directly. Time moves only when a test advances the driver or runs frames, so each answer or
 * click is followed by the steps that let it take effect.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/game_constants.hpp"
#include "platform/singleton.hpp"
#include "screens/screen_paths.hpp"
#include "services/in_app_review_my.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

using Json = nlohmann::ordered_json;

// An ASSERT in a helper returns from the helper alone, so callers wrap this in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void open_settings(AppDriver& app) {
  ASSERT_NO_FATAL_FAILURE(open_remote(app));
  app.click("settingBtn");
  ASSERT_TRUE(app.visible("rateUsBtn"));
  clear_takes(app);
}

TEST(StoreFlowTest, RateUsShowsTheStorePromptAndClosingItCountsOnePrompt) {
  AppDriver app({.values = {.start_at_start = false},
                 .simulated_store =
                     StoreSimSettings{.review = {.latency_ms = 100}, .update = {.latency_ms = 0}}});
  ASSERT_NO_FATAL_FAILURE(open_settings(app));
  checked_instance<GameConstants>().isTesting = true;
  ASSERT_TRUE(app.store_prompts().list().empty());

  EXPECT_EQ(app.click("rateUsBtn"), ClickResult::Clicked);
  // Half a second is well past the 100 ms review latency, so the prompt is up by now.
  app.advance(0.5);
  const std::vector<Json> prompts = app.store_prompts().list();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].at("flow"), "review");
  EXPECT_EQ(app.store().get_int("InAppReviewShown", 0), 0) << "not before the prompt has gone";

  // The prompt is closed by the id it was listed under. The shown count is still 0 until the
  // frames below have run.
  ASSERT_EQ(app.store_prompts().act(prompts[0].at("id"), OverlayAction::Close),
            OverlayOutcome::Done);
  app.frame();
  app.frame();
  EXPECT_EQ(app.store().get_int("InAppReviewShown", 0), 1);
  // The main screen is still there under the prompt.
  EXPECT_EQ(app.take_toasts(), std::vector<std::string>{"Show in app review"});
  EXPECT_EQ(app.scene(), "main");
}

TEST(StoreFlowTest, PrivacyPolicyOpensTheConfiguredAddressAndNothingWithoutOne) {
  AppDriver app;
  ASSERT_NO_FATAL_FAILURE(open_settings(app));
  // Compared as a before and after count, so requests made while the screens opened do not matter.
  const std::size_t review_requests = app.review_service().requests_made();
  ASSERT_TRUE(checked_instance<GameConstants>().privacy_policy_url.empty());
  EXPECT_EQ(app.click("privacyPolicyBtn"), ClickResult::Clicked);
  EXPECT_TRUE(app.url_requests().list().empty());

  // The same button is clicked again, now with an address set. The id url-1 shows that the first
  // click did not use up a number.
  checked_instance<GameConstants>().privacy_policy_url = "https://tv.example/privacy";
  app.click("privacyPolicyBtn");
  const std::vector<Json> requests = app.url_requests().list();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0],
            (Json{{"id", "url-1"}, {"kind", "open_url"}, {"url", "https://tv.example/privacy"}}));
  EXPECT_EQ(app.review_service().requests_made(), review_requests) << "no review is asked for";
}

TEST(StoreFlowTest, TheUpdateCheckRunsOncePerRunAndOutlivesTheLoadingScreen) {
  AppDriver app;
  app.start();
  ASSERT_TRUE(app.wait_for_scene("test"));
  EXPECT_EQ(app.update_service().open_info_requests(), 1u);

  // The store answers after the loading screen has gone.
  app.update_service().answer_info(UpdateAvailability::UpdateAvailable);
  app.frame();
  EXPECT_EQ(app.take_toasts(), std::vector<std::string>{"UpdateAvailable"});
  ASSERT_EQ(app.update_service().started_updates().size(), 1u);
  EXPECT_FALSE(app.update_service().started_updates()[0].options.allow_asset_pack_deletion);

  app.click("testIrPowerBtn");
  app.click("yesBtn");
  ASSERT_TRUE(app.wait_for_scene("model"));
  app.click("modelButton1");
  ASSERT_TRUE(app.wait_for_scene("main"));
  // Two more scenes have been entered since the answer. One client in total and no open request
  // mean that neither scene started a second check.
  EXPECT_EQ(app.update_service().clients_made(), 1u);
  EXPECT_EQ(app.update_service().open_info_requests(), 0u);
  ASSERT_NE(InAppReviewMy::Instance, nullptr) << "the review component is kept for the run";
  EXPECT_TRUE(InAppReviewMy::Instance->object().kept_across_scenes());
}

}  // namespace
}  // namespace tvremote::testing_support
