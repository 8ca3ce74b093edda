/*
 * Checks which scene values are accepted and that a refusal names the offending key. The same bad
 * values go through validate_scene_values, which returns an error, and make_app_scenes, which
 * throws, so the two entry points cannot drift apart. Good values must yield a registry of six
 * scenes that begins with loading.
 */
#include "app/scenes/scene_values.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "app/scenes/app_scenes.hpp"

namespace tvremote {
namespace {

TEST(SceneValuesTest, DefaultsAreUsable) {
  const Expected<SceneValues> checked = validate_scene_values(SceneValues{});
  ASSERT_TRUE(checked.ok()) << checked.error();
  EXPECT_EQ(checked->max_counter, 71);
  EXPECT_FLOAT_EQ(checked->loading_speed, 2.1f);
}

SceneValues leading_to(const char* scene) {
  SceneValues values;
  values.start_scene = scene;
  return values;
}

// One refused input. `what` becomes the suffix of the test's name, so it must be unique and free
// of spaces and punctuation; `key` is the text the error has to contain.
struct BadValues {
  const char* what;
  SceneValues values;
  const char* key;
};

class SceneValuesRefusedTest : public testing::TestWithParam<BadValues> {};

TEST_P(SceneValuesRefusedTest, NamesTheKey) {
  const Expected<SceneValues> checked = validate_scene_values(GetParam().values);
  ASSERT_FALSE(checked.ok());
  EXPECT_NE(checked.error().find(GetParam().key), std::string::npos) << checked.error();
  // The registry refuses the same values instead of building scenes that cannot work.
  EXPECT_THROW(make_app_scenes(GetParam().values), std::invalid_argument);
}

// The braces fill max_counter and then loading_speed, leaving start_scene at its default, so each
// of those rows has a single bad value. NaN has a row of its own because every ordered comparison
// with it is false, which lets it slip through a plain "too small" test.
INSTANTIATE_TEST_SUITE_P(
    BadValues, SceneValuesRefusedTest,
    testing::Values(
        BadValues{"NoRemotes", {0, 2.1f}, "max_counter"},
        BadValues{"NegativeRemotes", {-5, 2.1f}, "max_counter"},
        BadValues{"ZeroSpeed", {71, 0.0f}, "loadingSpeed"},
        BadValues{"NegativeSpeed", {71, -1.0f}, "loadingSpeed"},
        BadValues{"TooSlowToSee", {71, 0.009f}, "loadingSpeed"},
        BadValues{"NanSpeed", {71, std::nanf("")}, "loadingSpeed"},
        BadValues{"InfiniteSpeed", {71, std::numeric_limits<float>::infinity()}, "loadingSpeed"},
        BadValues{"LoadingLeadsToItself", leading_to("loading"), "scene"},
        BadValues{"UnknownScene", leading_to("ad-lab"), "scene"}),
    [](const testing::TestParamInfo<BadValues>& test_case) { return test_case.param.what; });

TEST(SceneValuesTest, RegistryNamesTheSixScenesAndStartsWithLoading) {
  const AppScenes scenes = make_app_scenes(SceneValues{1, 0.5f});
  EXPECT_EQ(scenes.first_scene, "loading");
  for (const char* name : {"loading", "test", "model", "main", "app_start", "ad_lab"}) {
    EXPECT_TRUE(scenes.registry.contains(name)) << name;
  }
  EXPECT_EQ(scenes.registry.size(), 6u);
}

// "loading" is missing from this list on purpose: leading to itself is one of the refused cases
// above.
TEST(SceneValuesTest, TheLoadingScreenMayLeadToAnyOtherScene) {
  for (const char* name : {"test", "model", "main", "app_start", "ad_lab"}) {
    EXPECT_TRUE(validate_scene_values(leading_to(name)).ok()) << name;
  }
}

}  // namespace
}  // namespace tvremote
