#include "ads/admob_server.hpp"
#include "ads/app_open_ad_helper.hpp"
#include "ads/game_constants.hpp"
#include "ads/google_admob_ad_my.hpp"
#include "app/scenes/scene_builders.hpp"
#include "app/scenes/scene_widgets.hpp"
#include "ir/native_android_fun.hpp"
#include "ir/plugin_my_custom.hpp"
#include "screens/loading_script_my.hpp"
#include "services/in_app_review_my.hpp"
#include "services/in_app_update.hpp"

namespace tvremote {

void add_long_lived_objects(SceneObject& root, const AdComponentValues& ads) {
  // The ad manager and the IR bridge keep their own objects across scenes; the flags, the
  // toast helper and the app-open helper do not, so their object is kept here, or their
  // `Instance` would go with the first scene.
  SceneObject& app_services = add_group(root, "appServices");
  app_services.add_component<GameConstants>(ads.game_constants);
  app_services.add_component<NativeAndroidFun>();
  app_services.add_component<AppOpenAdHelper>(ads.app_open_ad_unit_id);
  app_services.keep_across_scenes();
  SceneObject& ad_manager = add_group(root, "adManager");
  ad_manager.add_component<GoogleAdmobAdMy>(ads.ad_manager);
  // The download starts with the manager, whose start-up waits 3 s for it, and shares its kept
  // object: a download still running when the loading screen moves on is not cut off.
  if (ads.ad_manager.serverAdUnitsEnabled) ad_manager.add_component<AdmobServer>(ads.jsonFileURL);
  add_group(root, "irBridge").add_component<PluginMyCustom>();
}

void build_loading_scene(SceneObject& root, const SceneValues& values) {
  // First, so their `Instance` is set before the loading screen's first ad request.
  add_long_lived_objects(root, values.ads);
  InAppReviewMy& review = add_group(root, "inAppReview").add_component<InAppReviewMy>();
  review.startAtStart = values.start_at_start;
  // The update check belongs to the loading screen, which comes once a run; kept with the other
  // long-lived objects, so that the store's answer and the update flow do not end with it.
  SceneObject& update = add_group(root, "inAppUpdate");
  update.add_component<InAppUpdate>();
  update.keep_across_scenes();

  LoadingScriptMy& screen = root.add_component<LoadingScriptMy>();
  screen.loadingSpeed = values.loading_speed;
  screen.nextSceneOverride = values.start_scene;
  add_label(root, "title", "TV Remote");
  SceneObject& bar = root.add_child("loadingSlider", ObjectKind::Slider);
  screen.loadingSlider = bar.slider();
  screen.loadingSlider->set_range(0.0f, 1.0f);
  screen.loadingSlider->set_value(0.0f);
  add_label(root, "loadingText", "Loading…");
}

}  // namespace tvremote
