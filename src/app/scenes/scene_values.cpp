/*
 * Checks scene values before scenes are built from them. The tests run in a fixed order and the
 * first failure returns its message, so a second bad value is reported after the first is mended.
 */
#include "app/scenes/scene_values.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>

#include "screens/scene_names.hpp"

namespace tvremote {
namespace {

// The scenes start_scene may name: every scene but the loading screen.
constexpr std::string_view kStartScenes[] = {kTestScene, kModelScene, kMainScene, kAppStartScene,
                                             kAdLabScene};

std::string start_scene_names() {
  std::string names;
  // The separator is chosen by whether the text is still empty, so none comes before the first
  // name.
  for (std::string_view name : kStartScenes) names.append(names.empty() ? "" : ", ").append(name);
  return names;
}

}  // namespace

Expected<SceneValues> validate_scene_values(const SceneValues& values) {
  if (values.max_counter < 1) {
    return Error{"max_counter must be at least 1, got " + std::to_string(values.max_counter)};
  }
  // NaN needs the isfinite test: its comparisons are false, so it would slip through both this
  // lower bound and the next.
  if (!std::isfinite(values.loading_speed) || values.loading_speed <= 0.0f) {
    return Error{"loadingSpeed must be a positive finite number of bar units per second, got " +
                 std::to_string(values.loading_speed)};
  }
  if (values.loading_speed < kSlowestLoadingSpeed) {
    // A stream keeps tiny values readable: 0.0000001 prints as 1e-07, where std::to_string would
    // give 0.000000.
    std::ostringstream got;
    got << values.loading_speed;
    return Error{
        "loadingSpeed must be at least 0.01 bar units per second (a bar that fills "
        "within 100 s), got " +
        got.str()};
  }
  if (!values.start_scene.empty() &&
      std::ranges::find(kStartScenes, values.start_scene) == std::end(kStartScenes)) {
    return Error{"scene must name one of " + start_scene_names() + ", got \"" + values.start_scene +
                 "\""};
  }
  return values;
}

}  // namespace tvremote
