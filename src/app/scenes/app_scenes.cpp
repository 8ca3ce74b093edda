/*
 * Checks the scene values once, then fills a registry that maps scene names to the functions that
 * build them. Bad values throw before anything is registered, so the builders can rely on checked
 * values.
 */
#include "app/scenes/app_scenes.hpp"

#include <stdexcept>

#include "app/scenes/scene_builders.hpp"
#include "screens/scene_names.hpp"

namespace tvremote {

AppScenes make_app_scenes(const SceneValues& values) {
  const Expected<SceneValues> checked = validate_scene_values(values);
  if (!checked) throw std::invalid_argument(checked.error());
  const SceneValues& scene_values = *checked;

  AppScenes scenes;
  scenes.first_scene = std::string(kLoadingScene);
  // The lambda keeps its own copy of the values, because a builder may run after this function and
  // its locals are gone.
  scenes.registry.emplace(kLoadingScene, [scene_values](SceneObject& root) {
    build_loading_scene(root, scene_values);
  });
  scenes.registry.emplace(
      kTestScene, [scene_values](SceneObject& root) { build_test_scene(root, scene_values); });
  scenes.registry.emplace(kModelScene, build_model_scene);
  scenes.registry.emplace(kMainScene, build_main_scene);
  scenes.registry.emplace(kAppStartScene, build_app_start_scene);
  scenes.registry.emplace(
      kAdLabScene, [scene_values](SceneObject& root) { build_ad_lab_scene(root, scene_values); });
  return scenes;
}

}  // namespace tvremote
