/*
 * Checks how the ad sections of a TOML config, and the simulated ad networks under [sim], become
 * settings. Each test hands text to parse_config, or a path to load_config, and gets a result that
 * is either ok and read through the arrow, or failed and read through error(). The accepted texts
 * come first: nothing set, the example file, every ad section set, and pacing with the switch that
 * turns all networks off. The last test is a table of refused texts, each paired with part of the
 * expected message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/config/config.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;

// The text under test is passed in directly, and this path stands for where it came from. The
// refusal test expects to find it in each error message.
const std::filesystem::path kSource = "/etc/tvremote/tvremote.toml";

TEST(ConfigAdsTest, TheBuiltInValuesAreThoseOfARelease) {
  // Empty text is a valid config, so every value checked below is a built-in one.
  const auto config = parse_config("", kSource);
  ASSERT_TRUE(config.ok()) << config.error();
  const AdComponentValues& ads = config->scenes.ads;
  EXPECT_FALSE(ads.game_constants.isTesting);
  EXPECT_FALSE(ads.game_constants.isTestAdEnabled);
  EXPECT_TRUE(ads.game_constants.isTestingMediation);
  EXPECT_EQ(ads.game_constants.sceneOffset, 2);
  // Equality with a fresh struct would still hold if the struct's own initialisers changed, so the
  // next lines also pin two of its values one by one.
  EXPECT_EQ(ads.ad_manager, GoogleAdmobAdMySettings{});
  EXPECT_FALSE(ads.ad_manager.serverAdUnitsEnabled);
  EXPECT_EQ(ads.ad_manager.admobBannerId, "ca-app-pub-3940256099942544/6300978111");
  EXPECT_EQ(ads.app_open_ad_unit_id, "ca-app-pub-3940256099942544/3419835294");
  EXPECT_EQ(config->sim, SimSettings{});
  EXPECT_FALSE(config->sim.seed.has_value());
  // The initialiser leaves pacing_s out, so the expected value takes that field from the struct's
  // own default.
  EXPECT_EQ(config->sim.at(SimNetwork::IronSource, SimFormat::Rewarded),
            (SimFormatSettings{.fill = 1.0, .latency_ms = 800, .reward_after_s = 5.0}));
}

TEST(ConfigAdsTest, TheShippedExampleSetsTheBuiltInValues) {
  // This file is tests/app/config_ads_test.cpp in the repository.
  const std::filesystem::path repo = std::filesystem::path(TVREMOTE_SOURCE_DIR);
  // The path is built from the source directory, so the test does not depend on where it is
  // started.
  const auto config = load_config(repo / "config" / "tvremote.example.toml");
  ASSERT_TRUE(config.ok()) << config.error();
  const AppConfig defaults;
  // The whole struct is compared, so a default changed in the code but not in the example fails
  // here. A key the example leaves out still passes, because it falls back to that same default.
  EXPECT_EQ(config->scenes.ads, defaults.scenes.ads);
  EXPECT_EQ(config->sim, defaults.sim);
}

TEST(ConfigAdsTest, ReadsTheAdSections) {
  // isTesting and serverAdUnitsEnabled are false when nothing is set, and admobBannerId has
  // another built-in id, so a key that was accepted but dropped would show up below.
  const auto config = parse_config(R"(
[GameConstants]
isTesting = true
msToWait = 1.5
showFirstClaimAfterLevel = 3
privacy_policy_url = "https://example.org/privacy"
[GoogleAdmobAdMy]
serverAdUnitsEnabled = true
admobBannerId = "/6499/example/banner"
AppOpenAdAfterTimesX = 2
fbTestAds = false
[AdmobServer]
jsonFileURL = "http://127.0.0.1:8000/units.json"
[AppOpenAdHelper]
adUnitId = "ca-app-pub-1234567890123456/1234567890"
[sim]
seed = 7
[sim.admob.rewarded]
fill = 0.25
latency_ms = 0
reward_after_s = 0.5
[sim.ironsource.banner]
fill = 0
)",
                                   kSource);
  ASSERT_TRUE(config.ok()) << config.error();
  const AdComponentValues& ads = config->scenes.ads;
  EXPECT_TRUE(ads.game_constants.isTesting);
  EXPECT_FLOAT_EQ(ads.game_constants.msToWait, 1.5f);
  EXPECT_EQ(ads.game_constants.showFirstClaimAfterLevel, 3);
  EXPECT_EQ(ads.game_constants.privacy_policy_url, "https://example.org/privacy");
  EXPECT_TRUE(ads.ad_manager.serverAdUnitsEnabled);
  EXPECT_EQ(ads.ad_manager.admobBannerId, "/6499/example/banner");
  EXPECT_EQ(ads.ad_manager.AppOpenAdAfterTimesX, 2);
  EXPECT_FALSE(ads.ad_manager.fbTestAds);
  // This address also has to be there for the text to parse at all: serverAdUnitsEnabled = true
  // without it is refused, as a row of the last test shows.
  EXPECT_EQ(ads.jsonFileURL, "http://127.0.0.1:8000/units.json");
  EXPECT_EQ(ads.app_open_ad_unit_id, "ca-app-pub-1234567890123456/1234567890");
  // The seed is an optional, so this holds only if it was set and is 7; an empty one would not
  // compare equal.
  EXPECT_EQ(config->sim.seed, 7u);
  EXPECT_EQ(config->sim.at(SimNetwork::Admob, SimFormat::Rewarded),
            (SimFormatSettings{.fill = 0.25, .latency_ms = 0, .reward_after_s = 0.5}));
  // The text says fill = 0, a TOML integer, and it is accepted where a fraction is also allowed.
  EXPECT_EQ(config->sim.at(SimNetwork::IronSource, SimFormat::Banner).fill, 0.0);
  // Only the rewarded section of admob was written, and its values must not spill over into the
  // banner of the same network.
  EXPECT_EQ(config->sim.at(SimNetwork::Admob, SimFormat::Banner), SimFormatSettings{});
}

TEST(ConfigAdsTest, PacingIsPerNetworkAndFormatAndOneLineTurnsEveryNetworkOff) {
  SimSettings built_in;
  EXPECT_EQ(built_in.at(SimNetwork::IronSource, SimFormat::Interstitial).pacing_s,
            kDefaultInterstitialPacingSeconds);
  EXPECT_EQ(built_in.at(SimNetwork::Admob, SimFormat::Rewarded).pacing_s, 0.0)
      << "a video the user asks for is not paced";

  // Zero is the lowest pacing accepted, as -1 is refused below. It must be kept as a real value
  // and not mistaken for an unset one, and ironsource, which the text does not name, keeps the
  // default.
  const auto paced = parse_config("[sim.admob.interstitial]\npacing_s = 0\n", kSource);
  ASSERT_TRUE(paced.ok()) << paced.error();
  EXPECT_EQ(paced->sim.at(SimNetwork::Admob, SimFormat::Interstitial).pacing_s, 0.0);
  EXPECT_EQ(paced->sim.at(SimNetwork::IronSource, SimFormat::Interstitial).pacing_s,
            kDefaultInterstitialPacingSeconds);

  // Wherever it stands in the section, it wins over a network's own fill.
  const auto off = parse_config("[sim.admob.banner]\nfill = 1\n[sim]\nads = false\n", kSource);
  ASSERT_TRUE(off.ok()) << off.error();
  // The loop reaches the admob banner, which was given fill = 1 before ads = false, as well as
  // pairs the text never mentions.
  for (SimNetwork network : kSimNetworks) {
    for (SimFormat format : kSimFormats) EXPECT_EQ(off->sim.at(network, format).fill, 0.0);
  }
}

TEST(ConfigAdsTest, RefusesBadAdValuesNamingTheKey) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each message is only a fragment to look for. The isTestng row, for instance, stops after three
  // of the known names, so keys added later in that list do not break it. The serverAdUnitsEnabled
  // row expects the error to name AdmobServer.jsonFileURL, a key its text does not contain,
  // because setting the one makes the other required.
  const Case cases[] = {
      {"[GameConstants]\nisTesting = 1", "key \"GameConstants.isTesting\": must be true or false"},
      {"[GameConstants]\nisTestng = true",
       "key \"GameConstants.isTestng\": unknown key (known: "
       "ONESIGNAL_APP_ID, isTestingMediation, isTesting"},
      {"[GameConstants]\nsceneOffset = 2.5", "key \"GameConstants.sceneOffset\": must be a whole"},
      {"GoogleAdmobAdMy = 1", "key \"GoogleAdmobAdMy\": must be a table"},
      {"[GoogleAdmobAdMy]\nadmobBannerId = 5",
       "key \"GoogleAdmobAdMy.admobBannerId\": must be a "
       "string"},
      {"[GoogleAdmobAdMy]\nserverAdUnitsEnabled = true",
       "key \"AdmobServer.jsonFileURL\": must be set when GoogleAdmobAdMy.serverAdUnitsEnabled"},
      {"[AdmobServer]\njsonFileURL = \"ftp://host/units.json\"",
       "key \"AdmobServer.jsonFileURL\": must be an http:// or https:// address"},
      {"[GameConstants]\nprivacy_policy_url = \"javascript:alert(1)\"",
       "key \"GameConstants.privacy_policy_url\": must be an http:// or https:// address"},
      {"[GameConstants]\nprivacy_policy_url = \"data:text/html,<b>hi</b>\"",
       "key \"GameConstants.privacy_policy_url\": must be an http:// or https:// address"},
      {"[GameConstants]\nprivacy_policy_url = \"privacy.html\"",
       "key \"GameConstants.privacy_policy_url\": must be an http:// or https:// address"},
      {"[AppOpenAdHelper]\nunit = \"x\"",
       "key \"AppOpenAdHelper.unit\": unknown key (known: "
       "adUnitId)"},
      {"[sim]\nseed = -1", "key \"sim.seed\": must be a whole number, 0 or more"},
      {"[sim]\nseed = \"x\"", "key \"sim.seed\": must be a whole number, 0 or more"},
      {"[sim.facebook.banner]\nfill = 1",
       "key \"sim.facebook\": unknown key (known: seed, ads, admob, "
       "audience_network, ironsource)"},
      {"[sim]\nads = 0", "key \"sim.ads\": must be true or false"},
      {"[sim.admob.interstitial]\npacing_s = -1",
       "key \"sim.admob.interstitial.pacing_s\": must be from 0 to 86400"},
      {"[sim.admob.interstitial]\npacing_s = \"1m\"",
       "key \"sim.admob.interstitial.pacing_s\": must be a number"},
      {"[sim.ironsource.app_open]\nfill = 1",
       "key \"sim.ironsource.app_open\": unknown key "
       "(known: interstitial, rewarded, banner)"},
      {"[sim.admob.banner]\nfill = 1.5", "key \"sim.admob.banner.fill\": must be from 0 to 1"},
      {"[sim.admob.banner]\nfill = -0.1", "key \"sim.admob.banner.fill\": must be from 0 to 1"},
      {"[sim.admob.banner]\nfill = \"all\"", "key \"sim.admob.banner.fill\": must be a number"},
      {"[sim.admob.banner]\nlatency_ms = -1",
       "key \"sim.admob.banner.latency_ms\": must be from 0 to 600000"},
      {"[sim.admob.banner]\nlatency_ms = 0.5",
       "key \"sim.admob.banner.latency_ms\": must be a whole number"},
      {"[sim.admob.banner]\nreward_after_s = 1",
       "key \"sim.admob.banner.reward_after_s\": unknown key (known: fill, latency_ms, pacing_s)"},
      {"[sim.admob.rewarded]\nreward_after_s = 4000",
       "key \"sim.admob.rewarded.reward_after_s\": must be from 0 to 3600"},
      {"[sim.audience_network]\nrewarded = 1",
       "key \"sim.audience_network.rewarded\": must be a table"},
  };
  for (const Case& c : cases) {
    const auto config = parse_config(c.text, kSource);
    // A text that is wrongly accepted ends the test here, since there is no error to read after
    // it. A wrong message only marks the test as failed, and the remaining rows still run.
    ASSERT_FALSE(config.ok()) << c.text;
    EXPECT_THAT(config.error(), HasSubstr(c.message)) << c.text;
    EXPECT_THAT(config.error(), HasSubstr(kSource.string())) << c.text;
  }
}

}  // namespace
}  // namespace tvremote
