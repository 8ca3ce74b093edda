/*
 * Builds the remote control screen around a MainMy controller. The remote's keys come from tables:
 * add_keys makes a button per table row and stores its address in the controller field the row
 * names. The other buttons and the panels are wired by hand, and the settings popup has a
 * controller of its own. Creation order matters, as later children lie over earlier ones.
 */
#include <span>
#include <string>

#include "ads/game_constants.hpp"
#include "app/scenes/scene_builders.hpp"
#include "app/scenes/scene_widgets.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"
#include "screens/main_my.hpp"
#include "screens/remote_keys.hpp"
#include "screens/setting_pop_up_my.hpp"
#include "services/in_app_review_my.hpp"

namespace tvremote {

namespace {

// A named row of the remote body. The span does not own its keys, so the table behind it must
// outlive the group.
struct KeyGroup {
  const char* name;
  std::span<const RemoteKey> keys;
};

void add_keys(MainMy& screen, SceneObject& parent, std::span<const RemoteKey> keys) {
  for (const RemoteKey& key : keys) {
    // key.button is a pointer to a member of MainMy, so the table row decides which field receives
    // the button. Two rows naming the same member would leave just the later button in the field.
    screen.*key.button = &add_button(parent, std::string(key.name), std::string(key.caption));
  }
}

void add_settings_popup(SceneObject& panel) {
  SceneObject& popup = add_group(panel, "settingPopUp");
  SettingPopUpMy& settings = popup.add_component<SettingPopUpMy>();
  add_label(popup, "settingTitle", "Settings");
  settings.hapticBtn = &add_button(popup, "hapticBtn", "Vibrate on key press");
  settings.hapticBtn->object().add_highlight();
  settings.privacyPolicyBtn = &add_button(popup, "privacyPolicyBtn", "Privacy policy");
  settings.rateUsBtn = &add_button(popup, "rateUsBtn", "Rate us");
  // The popup's controller leaves these two to the scene.
  settings.privacyPolicyBtn->add_click_listener([&popup] {
    // Looked up at the click, not while the scene is built, so the address in force at that moment
    // is used. With an empty address the click does nothing.
    const std::string& url = checked_instance<GameConstants>().privacy_policy_url;
    if (!url.empty()) popup.engine().device().open_url(url);
  });
  settings.rateUsBtn->add_click_listener(
      [] { checked_instance<InAppReviewMy>().ShowInAppReview(); });
}

void add_unlock_popup(MainMy& screen, SceneObject& root) {
  // The field is set first because the rest of the function adds its children through it.
  screen.unlockRemotePopUp = &add_panel(root, "unlockRemotePopUp");
  SceneObject& popup = *screen.unlockRemotePopUp;
  add_label(popup, "unlockText", "Unlock the extra keys by watching a short video.");
  screen.watchAdUnlockPopUpBtn = &add_button(popup, "watchAdUnlockPopUpBtn", "Watch video");
  screen.closeUnlockPopUpBtn = &add_button(popup, "closeUnlockPopUpBtn", "✕");
}

}  // namespace

void build_main_scene(SceneObject& root) {
  MainMy& screen = root.add_component<MainMy>();

  SceneObject& header = add_group(root, "header");
  screen.remoteNumber = &add_label(header, "remoteNumber", "");
  screen.settingBtn = &add_button(header, "settingBtn", "⚙");

  // The keys of the remote body, top to bottom, each row a named container.
  const KeyGroup body[] = {
      {"powerRow", kPowerRow},   {"volumeRocker", kVolumeRocker}, {"channelRocker", kChannelRocker},
      {"cursorPad", kCursorPad}, {"colourKeys", kColourKeys},
  };
  for (const KeyGroup& group : body) add_keys(screen, add_group(root, group.name), group.keys);

  // This row must exist before the number panel, which needs the more button's object in order to
  // leave it uncovered. The table's keys are added between the two calls, so they stand between
  // "123" and "MORE".
  SceneObject& pad_row = add_group(root, "padRow");
  screen.numberBtn = &add_button(pad_row, "numberBtn", "123");
  add_keys(screen, pad_row, kOkKey);
  screen.moreBtn = &add_button(pad_row, "moreBtn", "MORE");

  // Panels and the popup come last so that they lie over the remote body.
  screen.numberPanel = &add_panel(root, "numberPanel");
  add_keys(screen, *screen.numberPanel, kNumberPad);
  // The number pad lies above the more button, which opens the more pad beside it.
  screen.numberPanel->leave_uncovered(screen.moreBtn->object());
  screen.morePanel = &add_panel(root, "morePanel");
  add_keys(screen, *screen.morePanel, kMorePad);
  screen.settingPanel = &add_panel(root, "settingPanel");
  add_settings_popup(*screen.settingPanel);
  add_unlock_popup(screen, root);
}

}  // namespace tvremote
