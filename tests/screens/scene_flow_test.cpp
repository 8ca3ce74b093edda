/*
 * Follows a user through several scenes and checks what carries over between them and between
 * runs. One test keeps its choices in a SQLite file and opens that file again with a second
 * AppDriver, as a restarted app would. Others walk a returning user back through the testing
 * screen and check that the long-lived singletons survive scene changes but not the end of the
 * run. A parameterized test presses the back key on each screen and checks the single ad request,
 * the next scene and, where given, a further condition.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/game_constants.hpp"
#include "ads/google_admob_ad_my.hpp"
#include "ir/code_list.hpp"
#include "ir/native_android_fun.hpp"
#include "ir/plugin_my_custom.hpp"
#include "ir/pronto.hpp"
#include "runtime/os/os_test_support.hpp"
#include "runtime/os/sqlite_store.hpp"
#include "screens/screen_paths.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

// Hands over a plain pointer without ownership, so the store has to outlive the driver built from
// these options.
AppDriverOptions on_store(KeyValueStore& store) {
  AppDriverOptions options;
  options.store = &store;
  return options;
}

// Opens the file or throws the store's own error message, which fails the test at once. The caller
// owns the result.
std::unique_ptr<SqliteStore> open_store(const std::filesystem::path& file) {
  Expected<std::unique_ptr<SqliteStore>> store = SqliteStore::open(file);
  if (!store) throw std::runtime_error(store.error());
  return std::move(store).value();
}

TEST(SceneFlowTest, NewUserPicksRemoteFourAndModelTwoThenTheNextRunStartsThere) {
  tvremote::testing::TempDir dir;
  const std::filesystem::path file = dir.path() / "store.sqlite";
  {
    // Declared before the app so that it is destroyed after it. The enclosing block ends both
    // before the file is opened again, so the second run can know only what reached the disk.
    std::unique_ptr<SqliteStore> store = open_store(file);
    AppDriver app(on_store(*store));
    app.start();
    ASSERT_TRUE(app.wait_for_scene("test"));
    // The testing screen starts at remote 1, so three steps lead to remote 4.
    for (int i = 0; i < 3; ++i) app.click("nextBtn");
    app.click("testIrPowerBtn");
    app.click("yesBtn");
    ASSERT_EQ(app.scene(), "model");
    EXPECT_EQ(app.text("remoteNumber"), "Remote 4");
    app.click("modelButton2");
    ASSERT_EQ(app.scene(), "main");
    EXPECT_EQ(app.text("remoteNumber"), "Remote 4");
    // Drops the signals sent on the way here, so that the check below sees volume_up alone.
    app.take_sent_signals();

    // The unlock popup covers the keys, and this click closes it without the wait that the close
    // button needs.
    app.click("watchAdUnlockPopUpBtn");
    app.click("volume_up");
    // Model 2 uses the second code, at index 1.
    const std::vector<IrSignal> expected{*pronto_to_signal(CodeList::CMD_TV_VOLUME_UP[1])};
    EXPECT_EQ(app.take_sent_signals(), expected);
  }
  std::unique_ptr<SqliteStore> store = open_store(file);
  AppDriver next_run(on_store(*store));
  next_run.start();
  ASSERT_TRUE(next_run.wait_for_scene("app_start"));
  // The start screen shows the bare number, where the model and main screens show "Remote 4".
  EXPECT_EQ(next_run.text("remoteNumber"), "4");
}

TEST(SceneFlowTest, ReturningUserChangesTheRemoteThroughTheTestingScreen) {
  AppDriver app;
  ASSERT_NO_FATAL_FAILURE(open_start_screen(app, 9));
  app.click("changeRemoteBtn");
  ASSERT_TRUE(app.wait_for_scene("test"));
  // A position of 0 means that the text begins with the marked 1; a match further on would fail.
  EXPECT_EQ(app.text("remoteCountText").find("<color=#009688>1</color>"), 0u)
      << "the testing screen starts at 1, not at the stored remote";
  app.click("nextBtn");
  app.click("testIrPowerBtn");
  app.click("yesBtn");
  app.click("modelButton1");
  ASSERT_EQ(app.scene(), "main");
  // One step on from remote 1 gives 2, which replaces the stored 9.
  EXPECT_EQ(app.text("remoteNumber"), "Remote 2");
}

TEST(SceneFlowTest, LongLivedObjectsOutliveEverySceneAndEndWithTheRun) {
  // True when all four instances exist and sit on objects kept across scenes. The null test comes
  // first because the second test dereferences the pointer.
  const auto instances_on_kept_objects = [] {
    const Component* instances[] = {GameConstants::Instance, NativeAndroidFun::Instance,
                                    GoogleAdmobAdMy::Instance, PluginMyCustom::Instance};
    for (const Component* instance : instances) {
      if (instance == nullptr || !instance->object().kept_across_scenes()) return false;
    }
    return true;
  };
  {
    AppDriver app;
    ASSERT_NO_FATAL_FAILURE(open_main_screen(app));
    EXPECT_TRUE(instances_on_kept_objects());
    // The first press leads from main to model, the second from model to app_start, so the
    // instances pass through two more scene changes.
    app.press_back();
    app.press_back();
    ASSERT_EQ(app.scene(), "app_start");
    EXPECT_TRUE(instances_on_kept_objects());
  }
  // The block's end destroyed the driver. The static pointers must be null by then, or the next
  // driver in this process would start with dangling ones.
  EXPECT_EQ(GameConstants::Instance, nullptr);
  EXPECT_EQ(NativeAndroidFun::Instance, nullptr);
  EXPECT_EQ(GoogleAdmobAdMy::Instance, nullptr);
  EXPECT_EQ(PluginMyCustom::Instance, nullptr);
}

// The back key on every screen: exactly one interstitial, then where it leads.
struct BackCase {
  const char* name;
  std::function<void(AppDriver&)> open;
  const char* scene_after;
  std::function<void(AppDriver&)> check;
};

class BackKeyTest : public ::testing::TestWithParam<BackCase> {};

// The open function must leave no ad request behind, since the count is taken right after the
// press and has to be exactly 1.
TEST_P(BackKeyTest, AsksForOneAdThenLeadsOn) {
  AppDriver app;
  ASSERT_NO_FATAL_FAILURE(GetParam().open(app));
  app.press_back();
  EXPECT_EQ(app.take_ad_requests().size(), 1u);
  ASSERT_TRUE(app.wait_for_scene(GetParam().scene_after));
  // Cases given nullptr hold an empty std::function, and calling one would throw
  // std::bad_function_call.
  if (GetParam().check) GetParam().check(app);
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, BackKeyTest,
    ::testing::Values(BackCase{"TestBeforeAnyRemoteReloadsTestAtOne",
                               [](AppDriver& app) {
                                 open_testing_screen(app);
                                 // Moves off remote 1 first. The back key leads to the same scene
                                 // here, so the return to 1 is what shows that it was loaded anew.
                                 app.click("nextBtn");
                                 clear_takes(app);
                               },
                               "test",
                               [](AppDriver& app) {
                                 EXPECT_EQ(
                                     app.text("remoteCountText").find("<color=#009688>1</color>"),
                                     0u);
                               }},
                      BackCase{"TestAfterARemoteGoesToStart",
                               [](AppDriver& app) {
                                 open_start_screen(app);
                                 // A returning user reaches the same testing screen as a new one,
                                 // but with a remote already stored, and back then leads to the
                                 // start screen.
                                 app.click("changeRemoteBtn");
                                 settle_on(app, "test");
                               },
                               "app_start", nullptr},
                      BackCase{"ModelGoesToStart", [](AppDriver& app) { open_model_screen(app); },
                               "app_start", nullptr},
                      // The yes button has just set the flag that the back key reads.
                      BackCase{"ModelRightAfterTheFirstRemoteGoesToStart",
                               [](AppDriver& app) {
                                 open_testing_screen(app);
                                 app.click("testIrPowerBtn");
                                 app.click("yesBtn");
                                 settle_on(app, "model");
                               },
                               "app_start", nullptr},
                      BackCase{"MainWithNoPanelOpenGoesToModelPastTheUnlockPopup",
                               [](AppDriver& app) { open_main_screen(app); }, "model", nullptr},
                      BackCase{"StartOpensTheExitDialog",
                               [](AppDriver& app) { open_start_screen(app); }, "app_start",
                               [](AppDriver& app) {
                                 // The scene stays app_start, so the open dialog is the visible
                                 // effect, and the press alone must not quit the app.
                                 EXPECT_TRUE(app.shown("exitDialog"));
                                 EXPECT_FALSE(app.quit_requested());
                               }}),
    [](const ::testing::TestParamInfo<BackCase>& test_case) {
      return std::string(test_case.param.name);
    });

}  // namespace
}  // namespace tvremote::testing_support
