/*
 * Makes a button the switch for one stored integer, with the button's outline highlight mirroring
 * the value. The start binds the haptic button this way. Each click reads the store afresh, so no
 * copy of the state is kept here that could go stale.
 */
#include "screens/setting_pop_up_my.hpp"

#include <utility>

#include "ir/stored_haptic_setting.hpp"
#include "platform/engine.hpp"
#include "screens/stored_keys.hpp"

namespace tvremote {

namespace {

// Every on/off setting reads as on until it is first stored.
constexpr int kSettingOn = 1;
constexpr int kSettingOff = 0;

}  // namespace

void SettingPopUpMy::on_start() {
  settingFun(hapticBtn, std::string(kSettingHapticPref.name));
}

void SettingPopUpMy::settingFun(Button* button, std::string prefsName) {
  OutlineHighlight* highlight = button->object().highlight();
  // A button without a highlight gets no click listener here either, so the setting keeps its
  // stored value.
  if (highlight == nullptr) {
    engine().log().error("settings toggle '" + button->object().name() +
                         "' has no outline highlight; give the button one in its scene");
    return;
  }
  highlight->set_enabled(engine().store().get_int(prefsName, kSettingOn) == kSettingOn);
  button->add_click_listener([this, highlight, prefsName = std::move(prefsName)] {
    KeyValueStore& store = engine().store();
    // Only 1 counts as on: a stored 5 shows as off, and the next click writes 1.
    if (store.get_int(prefsName, kSettingOn) == kSettingOn) {
      store.set_int(prefsName, kSettingOff);
      highlight->set_enabled(false);
      return;
    }
    store.set_int(prefsName, kSettingOn);
    highlight->set_enabled(true);
    // Feel what was just switched on.
    if (prefsName == kSettingHapticPref.name) engine().device().vibrate();
  });
}

}  // namespace tvremote
