/*
 * Checks a scene's values in turn and stops at the first bad one.
 */
#include "app/scene_values.hpp"

#include <cmath>
#include <sstream>
#include <string>

namespace tvremote {

Expected<SceneValues> validate_scene_values(const SceneValues& values) {
  if (values.max_counter < 1) {
    return Error{"max_counter must be at least 1, got " + std::to_string(values.max_counter)};
  }
  // NaN compares false with everything, so the range tests alone would let it through.
  if (!std::isfinite(values.loading_speed) || values.loading_speed <= 0.0f) {
    return Error{"loadingSpeed must be a positive finite number of bar units per second, got " +
                 std::to_string(values.loading_speed)};
  }
  if (values.loading_speed < kSlowestLoadingSpeed) {
    // A stream keeps small values legible: 1e-07 stays so, where std::to_string gives 0.000000.
    std::ostringstream got;
    got << values.loading_speed;
    return Error{
        "loadingSpeed must be at least 0.01 bar units per second (a bar that fills "
        "within 100 s), got " +
        got.str()};
  }
  return values;
}

}  // namespace tvremote
