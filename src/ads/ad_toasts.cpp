/*
 * Passes messages to the Android toast helper, dropping the diagnostic ones unless the
 * GameConstants instance has isTesting set.
 */
#include "ads/ad_toasts.hpp"

#include "ads/game_constants.hpp"
#include "ir/native_android_fun.hpp"
#include "platform/singleton.hpp"

namespace tvremote {

void show_test_toast(const std::string& text) {
  if (checked_instance<GameConstants>().isTesting) show_toast(text);
}

void show_toast(const std::string& text) {
  checked_instance<NativeAndroidFun>()._ShowAndroidToastMessage(text);
}

}  // namespace tvremote
