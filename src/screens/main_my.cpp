#include "screens/main_my.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "ads/google_admob_ad_my.hpp"
#include "ir/plugin_my_custom.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"
#include "screens/remote_keys.hpp"
#include "screens/scene_names.hpp"
#include "screens/stored_keys.hpp"

namespace tvremote {

namespace {

constexpr float kCloseButtonDelaySeconds = 2.17f;
constexpr int kUnlockRewardAmount = 217;

// Sends the stored model's code of a command. A model index that is not one of the command's
// codes sends nothing at all: no vibration, no ad request.
void send_for_stored_model(Engine& engine, std::span<const std::string_view> codes) {
  const std::int32_t model = kModelSelectByUser.read(engine.store());
  if (model < 1 || static_cast<std::size_t>(model) > codes.size()) {
    engine.log().error("stored " + std::string(kModelSelectByUser.name) + " is " +
                       std::to_string(model) + ", not a model from 1 to " +
                       std::to_string(codes.size()) + "; the key sends nothing");
    return;
  }
  checked_instance<PluginMyCustom>().sendTheIrCode(
      std::string(codes[static_cast<std::size_t>(model) - 1]), true);
}

void bind_keys(MainMy& screen, std::span<const RemoteKey> keys) {
  for (const RemoteKey& key : keys) {
    (screen.*key.button)->add_click_listener([&screen, codes = key.codes] {
      send_for_stored_model(screen.engine(), codes);
    });
  }
}

}  // namespace

void MainMy::on_start() {
  settingPanel->set_shown(false);
  numberPanel->set_shown(false);
  morePanel->set_shown(false);

  const std::array<std::pair<Button*, SceneObject*>, 3> openers{{
      {settingBtn, settingPanel},
      {numberBtn, numberPanel},
      {moreBtn, morePanel},
  }};
  for (const auto& [opener, panel] : openers) {
    opener->add_click_listener([panel = panel] {
      checked_instance<GoogleAdmobAdMy>().showInterstitial(0);
      panel->set_shown(true);
    });
  }
  // A click on a panel that no key inside it takes closes the panel.
  for (SceneObject* panel : {settingPanel, numberPanel, morePanel}) {
    panel->add_button_behaviour().add_click_listener([panel] { panel->set_shown(false); });
  }

  remoteNumber->set_text("Remote " +
                         std::to_string(kRemoteNumberSelectedByUser.read(engine().store())));

  unlockRemotePopUp->set_shown(true);
  closeUnlockPopUpBtn->add_click_listener([this] { unlockRemotePopUp->set_shown(false); });
  // The more pad unlocks as soon as the video is asked for, whatever becomes of it.
  watchAdUnlockPopUpBtn->add_click_listener([this] {
    checked_instance<GoogleAdmobAdMy>().ShowRewardedVideoAD("random", kUnlockRewardAmount);
    moreBtn->object().set_shown(true);
    unlockRemotePopUp->set_shown(false);
  });
  closeUnlockPopUpBtn->object().set_shown(false);
  engine().start_routine(object(), enableButtonAfterXSec(kCloseButtonDelaySeconds));
  moreBtn->object().set_shown(false);

  numberPadButtonsClicks();
  morePadButtonsClicks();
  mainScreenButtonsClicks();
}

void MainMy::on_frame() {
  if (!engine().back_key_went_down()) return;
  checked_instance<GoogleAdmobAdMy>().showInterstitial(0);
  // Panels close one per press, in this order; the unlock popup is not one of them.
  for (SceneObject* panel : {settingPanel, numberPanel, morePanel}) {
    if (panel->shown()) {
      panel->set_shown(false);
      return;
    }
  }
  engine().load_scene(kModelScene);
}

Routine MainMy::enableButtonAfterXSec(float sec) {
  co_await wait_seconds(sec);
  closeUnlockPopUpBtn->object().set_shown(true);
}

void MainMy::numberPadButtonsClicks() {
  bind_keys(*this, kNumberPad);
}
void MainMy::morePadButtonsClicks() {
  bind_keys(*this, kMorePad);
}
void MainMy::mainScreenButtonsClicks() {
  const std::span<const RemoteKey> body[] = {kPowerRow,  kVolumeRocker, kChannelRocker,
                                             kCursorPad, kColourKeys,   kOkKey};
  for (const std::span<const RemoteKey> keys : body) bind_keys(*this, keys);
}

}  // namespace tvremote
