#pragma once

#include <string>

#include "app/scenes/scene_values.hpp"
#include "runtime/engine/runtime_engine.hpp"

namespace tvremote {

struct AppScenes {
  SceneRegistry registry;
  // The scene the run starts with: the loading screen.
  std::string first_scene;
};

// The app's five scenes and the ad lab. Throws std::invalid_argument, naming the key, when `values`
// do not pass validate_scene_values.
AppScenes make_app_scenes(const SceneValues& values);

}  // namespace tvremote
