#pragma once

#include "app/ad_component_values.hpp"
#include "platform/expected.hpp"

namespace tvremote {

// The values a scene sets on its controllers; the configuration file may override them.
struct SceneValues {
  // The testing screen's highest remote number.
  int max_counter = 71;
  // The loading bar's fill rate, in bar units per second of frame time.
  float loading_speed = 2.1f;
  // The first scene's long-lived ad objects.
  AdComponentValues ads{};
  // Whether the store review component asks for a review before its first frame (in testing
  // builds only).
  bool start_at_start = true;
};

// Slower, the loading bar would take more than 100 s to fill and look stuck.
inline constexpr float kSlowestLoadingSpeed = 0.01f;

// The values unchanged when every one is usable; else an error that names the first bad key.
Expected<SceneValues> validate_scene_values(const SceneValues& values);

}  // namespace tvremote
