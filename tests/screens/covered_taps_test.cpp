/*
 * Opens one layer at a time over a screen, such as a popup, a panel, a dialog or a store prompt,
 * and checks which objects a tap still reaches. Each CoverCase carries the options for a new
 * AppDriver, a function that brings the layer up, and the names expected to be covered or
 * reachable. The parameterized test asks the engine what blocks each name and clicks the covered
 * ones. A separate test follows the back key through two stacked layers, where the order of
 * closing matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screens/screen_paths.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

// A screen with something open over part of it, and what a tap can and cannot reach there.
struct CoverCase {
  const char* name;
  AppDriverOptions options;
  std::function<void(AppDriver&)> open;
  const char* cover;  // the panel's name, or "store" for the store's prompt ("store-1")
  std::vector<const char*> covered;
  std::vector<const char*> reachable;
};

// Builds options whose simulated store behaves as given; the rest, apart from start_at_start,
// keeps its defaults.
AppDriverOptions with_store(StoreSimSettings store) {
  AppDriverOptions options;
  options.values.start_at_start = false;
  options.simulated_store = store;
  return options;
}

// With no latency the review prompt is up within the 0.1 s that the tests advance after the click
// on rateUsBtn.
constexpr StoreSimSettings kQuickStore{.review = {.latency_ms = 0}, .update = {.latency_ms = 0}};

std::vector<CoverCase> cover_cases() {
  // A copy, so the review case below keeps the availability of kQuickStore.
  StoreSimSettings update = kQuickStore;
  update.update.availability = UpdateAvailability::UpdateAvailable;
  return {
      {"the unlock popup",
       {},
       [](AppDriver& app) { open_main_screen(app); },
       "unlockRemotePopUp",
       {"volume_up", "settingBtn", "numberBtn"},
       {"watchAdUnlockPopUpBtn"}},
      {"the settings sheet",
       {},
       [](AppDriver& app) {
         open_remote(app);
         app.click("settingBtn");
       },
       "settingPanel",
       {"volume_up", "settingBtn", "powerBtn"},
       {"hapticBtn", "settingPanel"}},
      {"the number pad",
       {},
       [](AppDriver& app) {
         open_main_screen(app);
         app.click("watchAdUnlockPopUpBtn");
         app.click("numberBtn");
       },
       "numberPanel",
       {"volume_up", "numberBtn", "ok_btn"},
       {"number5", "moreBtn"}},
      {"the more pad over the number pad",
       {},
       [](AppDriver& app) {
         open_main_screen(app);
         app.click("watchAdUnlockPopUpBtn");
         app.click("numberBtn");
         app.click("moreBtn");
         // A failed ASSERT leaves just this lambda. The test wraps the call in
         // ASSERT_NO_FATAL_FAILURE so that it stops too, instead of checking taps on a half-opened
         // screen.
         ASSERT_TRUE(app.shown("numberPanel")) << "both pads are open";
       },
       "morePanel",
       {"number5", "moreBtn", "volume_up"},
       {"ACT", "morePanel"}},
      {"the exit dialog",
       {},
       [](AppDriver& app) {
         open_start_screen(app);
         app.press_back();
       },
       "exitDialog",
       {"startAppBtn"},
       {"yesBtn", "noBtn"}},
      {"the review prompt",
       with_store(kQuickStore),
       [](AppDriver& app) {
         open_remote(app);
         app.click("settingBtn");
         app.click("rateUsBtn");
         app.advance(0.1);
       },
       "store",
       {"hapticBtn", "volume_up"},
       {}},
      {"the store's update flow",
       with_store(update),
       [](AppDriver& app) {
         app.start();
         ASSERT_TRUE(app.wait_for_scene("test"));
       },
       "store",
       {"nextBtn", "testIrPowerBtn"},
       {}},
  };
}

class CoveredTapsTest : public ::testing::TestWithParam<CoverCase> {};

TEST_P(CoveredTapsTest, ATapReachesOnlyWhatNothingCovers) {
  const CoverCase& cover = GetParam();
  AppDriver app(cover.options);
  ASSERT_NO_FATAL_FAILURE(cover.open(app));
  // The store's prompt is reported under its id, while a panel is reported under its object name.
  const std::string by = std::string(cover.cover) == "store" ? "store-1" : cover.cover;
  // Opening the layer may itself send signals or ask for ads, so these are dropped before the
  // covered clicks are judged.
  clear_takes(app);
  for (const char* name : cover.covered) {
    // The first check names the layer that blocks the tap, and the second shows that a real click
    // is refused for that reason. With both pads open, number5 must be blocked by morePanel and
    // not by its own numberPanel.
    EXPECT_EQ(app.engine().tap_blocked_by(app.object(name)), by) << name;
    EXPECT_EQ(app.click(name), ClickResult::Covered) << name;
  }
  EXPECT_TRUE(app.take_sent_signals().empty()) << "a covered key sends nothing";
  EXPECT_TRUE(app.take_ad_requests().empty()) << "and asks for nothing";
  // These are queried and not clicked, because a click can change the layer under test:
  // settingPanel, for one, closes when it is clicked itself.
  for (const char* name : cover.reachable) {
    EXPECT_EQ(app.engine().tap_blocked_by(app.object(name)), std::nullopt) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Covers, CoveredTapsTest, ::testing::ValuesIn(cover_cases()),
                         [](const ::testing::TestParamInfo<CoverCase>& case_info) {
                           std::string name;
                           for (const char c : std::string(case_info.param.name)) {
                             // GoogleTest takes no spaces in parameter names, so "the number pad"
                             // becomes "thenumberpad". The results must stay unique. The cast is
                             // needed because isalnum is undefined for negative char values.
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

// The back key goes to the top layer: the review prompt closes, as the user's close does, and
// the settings sheet under it stays open with no interstitial asked for.
TEST(CoveredTapsBackTest, TheBackKeyClosesTheStorePromptBeforeThePanelUnderIt) {
  AppDriver app(with_store(kQuickStore));
  ASSERT_NO_FATAL_FAILURE(open_remote(app));
  app.click("settingBtn");
  app.click("rateUsBtn");
  app.advance(0.1);
  // Without this check the test could pass with no prompt ever opened, as the list is also empty
  // then.
  ASSERT_EQ(app.store_prompts().list().size(), 1u);
  clear_takes(app);

  app.press_back();
  app.advance(0.1);
  EXPECT_TRUE(app.store_prompts().list().empty());
  EXPECT_EQ(app.store().get_int("InAppReviewShown", 0), 1) << "the flow ended as closed";
  EXPECT_TRUE(app.shown("settingPanel"));
  EXPECT_TRUE(app.take_ad_requests().empty());
  // The click gets through now that the prompt is gone, so the sheet is usable again and not
  // merely shown.
  EXPECT_EQ(app.click("hapticBtn"), ClickResult::Clicked);

  // With no prompt on top, the same key now reaches the sheet.
  app.press_back();
  EXPECT_FALSE(app.shown("settingPanel"));
}

}  // namespace
}  // namespace tvremote::testing_support
