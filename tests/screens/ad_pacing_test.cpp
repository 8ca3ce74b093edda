/*
 * Plays the same scripted first session twice against simulated ad networks, once with their
 * built-in pacing and once with pacing set to 0, and compares how many different full-screen ads
 * came up. A Person clicks through the app and clears full-screen overlays before and after each
 * click. Both runs use seed 1 and draw their pauses from the same generator seed, so pacing is the
 * one setting that differs.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "screens/screen_paths.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

// A person on the app's own networks with their built-in settings: closes each full-screen ad
// a second after it appears, and counts the ads.
class Person {
 public:
  explicit Person(AppDriver& app) : app_(app) {}

  void close_ads() {
    // Closing an ad and running a frame can change the overlays, so the scan stops after each
    // close and starts again on a fresh list. It ends after a pass that finds no full-screen
    // overlay.
    for (bool closed = true; closed;) {
      closed = false;
      for (const auto& overlay : app_.overlays().list()) {
        if (overlay.at("position") != "full") continue;
        // A set of ids counts an overlay once even if a later pass meets it again.
        seen_.insert(overlay.at("id").get<std::string>());
        app_.advance(1.0);
        app_.overlays().act(overlay.at("id").get<std::string>(), OverlayAction::Close);
        app_.frame();
        closed = true;
        break;
      }
    }
  }
  void tap(const char* name) {
    close_ads();
    ASSERT_EQ(app_.click(name), ClickResult::Clicked) << name;
    app_.advance(0.5);
    close_ads();
  }
  std::size_t ads_seen() const { return seen_.size(); }

 private:
  AppDriver& app_;
  std::set<std::string> seen_;
};

// A first run through the wizard to the remote, then two minutes of a key every 1 to 3 s.
std::size_t full_screen_ads_in_a_first_session(const SimSettings& sim) {
  AppDriverOptions options;
  options.ads = DriverAds::Simulated;
  options.sim = sim;
  AppDriver app(options);
  Person person(app);
  app.start();
  EXPECT_TRUE(app.wait_for_scene("test"));
  person.tap("testIrPowerBtn");
  person.tap("yesBtn");
  EXPECT_TRUE(app.wait_for_scene("model"));
  person.tap("modelButton1");
  EXPECT_TRUE(app.wait_for_scene("main"));
  // The popup's close button is not shown at first, so the tap needs this wait.
  app.advance(2.2);
  person.tap("closeUnlockPopUpBtn");

  std::mt19937 draws(7);
  std::uniform_real_distribution<double> pause(1.0, 3.0);
  const char* keys[] = {"volume_up", "volume_down", "channel_up", "cursor_down", "ok_btn"};
  // The limit is on engine time, which also runs during the waits in tap and close_ads. Without
  // ads a round takes about 1.5 to 3.5 s, or some 34 to 80 presses; an ad in every round adds a
  // second each.
  const double end = app.engine().time() + 120.0;
  for (int press = 0; app.engine().time() < end; ++press) {
    person.tap(keys[press % 5]);
    app.advance(pause(draws));
  }
  return person.ads_seen();
}

TEST(AdPacingTest, AFirstSessionShowsAFewFullScreenAdsNotOneAtEveryKey) {
  SimSettings built_in;
  built_in.seed = 1;
  const std::size_t shown = full_screen_ads_in_a_first_session(built_in);
  RecordProperty("full_screen_ads", static_cast<int>(shown));
  EXPECT_LE(shown, 3u);
  EXPECT_GE(shown, 1u) << "interstitials still show";

  SimSettings unpaced = built_in;
  for (SimNetwork network : kSimNetworks) {
    for (SimFormat format : kSimFormats) unpaced.at(network, format).pacing_s = 0;
  }
  const std::size_t unpaced_shown = full_screen_ads_in_a_first_session(unpaced);
  RecordProperty("full_screen_ads_unpaced", static_cast<int>(unpaced_shown));
  EXPECT_GT(unpaced_shown, 20u) << "pacing 0 shows them all";
}

}  // namespace
}  // namespace tvremote::testing_support
