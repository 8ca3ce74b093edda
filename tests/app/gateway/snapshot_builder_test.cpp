/*
 * Drives the app through a scripted run, takes a snapshot after each step and computes the change
 * between neighbours twice: with the layout numbers as built, and with both set to 0. The two
 * answers have to agree.
 */
#include "app/gateway/snapshot_builder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screens/screen_paths.hpp"
#include "support/app_driver.hpp"
#include "web/snapshot_change.hpp"

namespace tvremote::testing_support {
namespace {

// Between two snapshots of one layout the change compares only the objects' state; it must say
// exactly what comparing every field says, through taps, panels, keys and a scene change.
TEST(SnapshotBuilderTest, AChangeWithinOneLayoutIsTheChangeThatEveryFieldGives) {
  AppDriver app;
  // Nothing is put into this layer, so differences between snapshots come from the app alone.
  const ToastLayer toasts{[] { return 0.0; }};
  const std::vector<std::function<void()>> steps = {
      [&] { open_main_screen(app); },
      [&] { app.advance(3.0); },
      [&] { app.click("closeUnlockPopUpBtn"); },
      [&] { app.click("volume_up"); },
      [&] { app.click("volume_up"); },
      [&] { app.click("settingBtn"); },
      [&] { app.click("hapticBtn"); },
      [&] { app.click("settingPanel"); },
      [&] { app.click("numberBtn"); },
      [&] { app.click("number5"); },
      [&] { app.press_back(); },
      [&] { app.press_back(); },
      [&] { app.advance(1.0); },
  };
  std::vector<Snapshot> taken;
  for (const auto& step : steps) {
    // A fatal failure inside a helper only returns from that helper; this check ends the test too.
    ASSERT_NO_FATAL_FAILURE(step());
    taken.push_back(build_snapshot(app.engine(), toasts));
  }
  int within_one_layout = 0;
  for (std::size_t i = 1; i < taken.size(); ++i) {
    // Copies, because the layouts are overwritten below and taken[i] is the next round's `before`.
    Snapshot before = taken[i - 1];
    Snapshot after = taken[i];
    if (before.layout == after.layout) ++within_one_layout;
    const std::optional<std::string> quick = change_json(before, after);
    before.layout = 0;
    after.layout = 0;
    EXPECT_EQ(quick, change_json(before, after)) << "after step " << i;
  }
  // Without such a pair the loop would pass without having tried the short comparison.
  EXPECT_GT(within_one_layout, 0) << "some steps change only the objects' state";
}

}  // namespace
}  // namespace tvremote::testing_support
