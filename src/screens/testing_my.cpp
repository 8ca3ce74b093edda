/*
 * Steps a remote number between 1 and max_counter, and after a press of the power test button
 * opens a popup asking about the result. Yes stores the number and goes on to the model scene; no
 * closes the popup, so the user can step further. Until yes is pressed the number lives only in
 * this component, and the back key leaves without storing it.
 */
#include "screens/testing_my.hpp"

#include <string>

#include "ads/google_admob_ad_my.hpp"
#include "ir/code_list.hpp"
#include "ir/plugin_my_custom.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"
#include "screens/scene_flow.hpp"
#include "screens/scene_names.hpp"
#include "screens/stored_keys.hpp"

namespace tvremote {

void TestingMy::on_start() {
  updateCounterText();
  isRemoteWorkingPopUp->set_shown(false);
  nextBtn->add_click_listener([this] { RightbtnClick(); });
  previousBtn->add_click_listener([this] { LeftbtnClick(); });
  testIrPowerBtn->add_click_listener([this] { PowerbtnClick(); });
  yesBtn->add_click_listener([this] { yesBtnClick(); });
  noBtn->add_click_listener([this] { noBtnClick(); });
}

void TestingMy::on_frame() {
  if (!engine().back_key_went_down()) return;
  checked_instance<GoogleAdmobAdMy>().showInterstitial(0);
  // Before a remote has been confirmed this picks the testing scene itself, so back does not get
  // the user past the test.
  engine().load_scene(scene_for_remote_choice(engine().store()));
}

// Has to run after each change of counter_, since the label is not bound to it. With the default
// maximum the first text reads 1/71, each part in its own colour.
void TestingMy::updateCounterText() {
  remoteCountText->set_text("<color=#009688>" + std::to_string(counter_) +
                            "</color><color=#2d2d2d>/</color><color=#FF5722>" +
                            std::to_string(max_counter) + "</color>");
}

void TestingMy::RightbtnClick() {
  checked_instance<GoogleAdmobAdMy>().showInterstitial(0);
  // The number stops at the maximum instead of wrapping: at 71 of 71 a tap changes nothing, though
  // the interstitial has been asked for by then.
  if (counter_ < max_counter) {
    ++counter_;
    updateCounterText();
  }
}

void TestingMy::LeftbtnClick() {
  checked_instance<GoogleAdmobAdMy>().showInterstitial(0);
  if (counter_ > 1) {
    --counter_;
    updateCounterText();
  }
}

void TestingMy::PowerbtnClick() {
  if ((counter_ & 1) != 0) {
    checked_instance<GoogleAdmobAdMy>().showInterstitial(0);
  } else {
    // Every even remote number tests with the same code, Model 1's power toggle. The send asks
    // for the interstitial itself.
    checked_instance<PluginMyCustom>().sendTheIrCode(std::string(CodeList::CMD_TV_POWER_TOGGLE[0]),
                                                     false);
  }
  isRemoteWorkingPopUp->set_shown(true);
}

void TestingMy::yesBtnClick() {
  checked_instance<GoogleAdmobAdMy>().showInterstitial(0);
  isRemoteWorkingPopUp->set_shown(false);
  // A start that found the first without the second would skip the test with no remote chosen.
  KeyValueStore& store = engine().store();
  store.write_together([&] {
    kIsRemoteSelected.write(store, 1);
    kRemoteNumberSelectedByUser.write(store, counter_);
  });
  // Comes after the writes because the model scene reads the remote number for its label when it
  // starts.
  engine().load_scene(kModelScene);
}

void TestingMy::noBtnClick() {
  checked_instance<GoogleAdmobAdMy>().showInterstitial(0);
  isRemoteWorkingPopUp->set_shown(false);
}

}  // namespace tvremote
