/*
 * Runs the start screen: on_start connects the buttons, fills in the stored number and hides the
 * exit dialog, and on_frame opens that dialog on the back key. Both ways on ask for an ad before
 * they load their scene.
 */
#include "screens/app_start_my.hpp"

#include <string>

#include "ads/google_admob_ad_my.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"
#include "screens/scene_names.hpp"
#include "screens/stored_keys.hpp"

namespace tvremote {

void AppStartMy::on_start() {
  changeRemoteBtn->add_click_listener([this] {
    checked_instance<GoogleAdmobAdMy>().ShowInterstitialFB(0);
    engine().load_scene(kTestScene);
  });
  startAppBtn->add_click_listener([this] {
    checked_instance<GoogleAdmobAdMy>().ShowInterstitialFB(0);
    engine().load_scene(kModelScene);
  });
  remoteNumber->set_text(std::to_string(kRemoteNumberSelectedByUser.read(engine().store())));
  exitDialog->set_shown(false);
  yesBtn->add_click_listener([this] { yesBtnClick(); });
  noBtn->add_click_listener([this] { noBtnClick(); });
}

void AppStartMy::on_frame() {
  if (!engine().back_key_went_down()) return;
  checked_instance<GoogleAdmobAdMy>().ShowInterstitialFB(0);
  // The dialog is shown whatever its state, so pressing back while it is open asks for another ad
  // and leaves it open.
  exitDialog->set_shown(true);
}

// Quitting is the one way the app ends itself, and it asks for no ad.
void AppStartMy::yesBtnClick() {
  exitDialog->set_shown(false);
  engine().device().quit();
}

void AppStartMy::noBtnClick() {
  checked_instance<GoogleAdmobAdMy>().ShowInterstitialFB(0);
  exitDialog->set_shown(false);
}

}  // namespace tvremote
