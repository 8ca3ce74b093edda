#include "screens/loading_script_my.hpp"

#include "ads/google_admob_ad_my.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"
#include "screens/scene_flow.hpp"

namespace tvremote {

void LoadingScriptMy::on_frame() {
  loadingSlider->set_value(loadingSlider->value() + engine().frame_time() * loadingSpeed);
  // Nothing remembers that the load was asked for: while the bar stands full until the scene
  // changes, every frame asks again.
  if (loadingSlider->value() >= loadingSlider->max()) {
    checked_instance<GoogleAdmobAdMy>().showInterstitial(0);
    engine().load_scene(nextSceneOverride.empty() ? scene_for_remote_choice(engine().store())
                                                  : std::string_view(nextSceneOverride));
  }
}

}  // namespace tvremote
