#pragma once

#include "app/scenes/scene_values.hpp"
#include "platform/scene_object.hpp"

namespace tvremote {

// Each fills the root of a freshly made scene with its objects and its controller, the
// controller's fields pointing at the objects of the same names.

// The objects that live for the whole run: the build flags, the toast helper, the app-open
// helper, the ad manager (with the ad unit download when it is enabled) and the IR bridge.
void add_long_lived_objects(SceneObject& root, const AdComponentValues& ads);

// Also creates the objects that live for the whole run, before the controller, so that they
// exist before the first ad request.
void build_loading_scene(SceneObject& root, const SceneValues& values);
void build_test_scene(SceneObject& root, const SceneValues& values);
void build_model_scene(SceneObject& root);
void build_main_scene(SceneObject& root);
void build_app_start_scene(SceneObject& root);
// The ad lab: the stand-alone ad components with a button for each of their operations.
void build_ad_lab_scene(SceneObject& root, const SceneValues& values);

}  // namespace tvremote
