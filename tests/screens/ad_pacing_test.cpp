#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>

#include "screens/screen_paths.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

// A person on the app's own networks with their built-in settings: closes each full-screen ad
// a second after it appears, and counts the ads of each network.
class Person {
 public:
  explicit Person(AppDriver& app) : app_(app) {}

  void close_ads() {
    for (bool closed = true; closed;) {
      closed = false;
      for (const auto& overlay : app_.overlays().list()) {
        if (overlay.at("position") != "full") continue;
        if (seen_.insert(overlay.at("id").get<std::string>()).second) {
          ++by_network_[overlay.at("network").get<std::string>()];
        }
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
  const std::map<std::string, int>& ads_by_network() const { return by_network_; }

 private:
  AppDriver& app_;
  std::set<std::string> seen_;
  std::map<std::string, int> by_network_;
};

// A first run through the wizard to the remote, then two minutes of a key every 1 to 3 s: the
// full-screen ads seen, by network.
std::map<std::string, int> full_screen_ads_in_a_first_session(const SimSettings& sim) {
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
  app.advance(2.2);
  person.tap("closeUnlockPopUpBtn");

  std::mt19937 draws(7);
  std::uniform_real_distribution<double> pause(1.0, 3.0);
  const char* keys[] = {"volume_up", "volume_down", "channel_up", "cursor_down", "ok_btn"};
  const double end = app.engine().time() + 120.0;
  for (int press = 0; app.engine().time() < end; ++press) {
    person.tap(keys[press % 5]);
    app.advance(pause(draws));
  }
  return person.ads_by_network();
}

int total(const std::map<std::string, int>& by_network) {
  int sum = 0;
  for (const auto& [network, ads] : by_network) sum += ads;
  return sum;
}

// With the built-in pacing, each network's interstitial shows once in a first session, whatever
// the draws; a load that was under way when one was shown fills no second one.
TEST(AdPacingTest, AFirstSessionShowsAtMostOneFullScreenAdPerNetwork) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SimSettings built_in;
    built_in.seed = seed;
    const std::map<std::string, int> shown = full_screen_ads_in_a_first_session(built_in);
    for (const auto& [network, ads] : shown) EXPECT_EQ(ads, 1) << network;
    EXPECT_GE(total(shown), 1) << "interstitials still show";
  }

  SimSettings unpaced;
  unpaced.seed = 1;
  for (SimNetwork network : kSimNetworks) {
    for (SimFormat format : kSimFormats) unpaced.at(network, format).pacing_s = 0;
  }
  EXPECT_GT(total(full_screen_ads_in_a_first_session(unpaced)), 20) << "pacing 0 shows them all";
}

}  // namespace
}  // namespace tvremote::testing_support
