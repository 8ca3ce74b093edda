/*
 * Stores the model the user taps, 1 or 2, and goes on to the main scene, while the back key leads
 * to the start scene and stores nothing. Both ways out ask for an interstitial first. The remote
 * number is only read here, for the label and the toast.
 */
#include "screens/model_my.hpp"

#include <string>

#include "ads/google_admob_ad_my.hpp"
#include "ir/plugin_my_custom.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"
#include "screens/scene_names.hpp"
#include "screens/stored_keys.hpp"

namespace tvremote {

void ModelMy::on_start() {
  modelButton1->add_click_listener([this] { select_model(1); });
  modelButton2->add_click_listener([this] { select_model(2); });
  remoteNumber->set_text("Remote " +
                         std::to_string(kRemoteNumberSelectedByUser.read(engine().store())));
}

void ModelMy::on_frame() {
  if (!engine().back_key_went_down()) return;
  checked_instance<GoogleAdmobAdMy>().showInterstitial(0);
  engine().load_scene(kAppStartScene);
}

void ModelMy::select_model(int model) {
  checked_instance<GoogleAdmobAdMy>().showInterstitial(0);
  // Written before the main scene loads, so its keys send by the new choice: the second button
  // stores 2, which stands for element 1 of each command's codes.
  kModelSelectByUser.write(engine().store(), model);
  const int remote = kRemoteNumberSelectedByUser.read(engine().store());
  checked_instance<PluginMyCustom>().Toast("Remote " + std::to_string(remote) + " Model " +
                                           std::to_string(model) + " Selected ");
  engine().load_scene(kMainScene);
}

}  // namespace tvremote
