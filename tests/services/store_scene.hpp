/*
 * Builds driver options that replace the app's scenes with a single small one, holding either the
 * review or the update component. The chosen flags are copied into the scene's builder, which runs
 * only when the scene is loaded.
 */
#pragma once

#include <string>

#include "ads/game_constants.hpp"
#include "ir/native_android_fun.hpp"
#include "services/in_app_review_my.hpp"
#include "services/in_app_update.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {

// A scene of its own for one store component, with the flags and the toast helper it reads.
struct StoreScene {
  bool isTesting = true;
  bool startAtStart = true;
  enum class Component { Review, Update } component = Component::Review;
};

// Both `first_scene` and `scenes` must be set, as the driver ignores the first while the second is
// empty. `startAtStart` matters for the review component alone.
inline AppDriverOptions with_store_scene(StoreScene scene, AppDriverOptions options = {}) {
  options.first_scene = "store";
  options.scenes.emplace("store", [scene](SceneObject& root) {
    SceneObject& services = root.add_child("services");
    services.add_component<GameConstants>().isTesting = scene.isTesting;
    services.add_component<NativeAndroidFun>();
    if (scene.component == StoreScene::Component::Review) {
      root.add_child("review").add_component<InAppReviewMy>().startAtStart = scene.startAtStart;
    } else {
      root.add_child("update").add_component<InAppUpdate>();
    }
  });
  return options;
}

inline std::string build_name(bool testing) {
  return testing ? "testing build" : "release build";
}

}  // namespace tvremote::testing_support
