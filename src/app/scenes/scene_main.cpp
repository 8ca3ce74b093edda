#include <span>

#include "ads/game_constants.hpp"
#include "app/scenes/scene_builders.hpp"
#include "app/scenes/scene_widgets.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"
#include "screens/main_my.hpp"
#include "screens/setting_pop_up_my.hpp"
#include "services/in_app_review_my.hpp"

namespace tvremote {

namespace {

struct Key {
  Button* MainMy::*field;
  const char* name;
  const char* caption;
};

struct KeyGroup {
  const char* name;
  std::span<const Key> keys;
};

constexpr Key kPowerRow[] = {
    {&MainMy::powerBtn, "powerBtn", "POWER"},
    {&MainMy::muteBtn, "muteBtn", "MUTE"},
};
constexpr Key kVolumeRocker[] = {
    {&MainMy::volume_up, "volume_up", "VOL +"},
    {&MainMy::volume_down, "volume_down", "VOL −"},
};
constexpr Key kChannelRocker[] = {
    {&MainMy::channel_up, "channel_up", "CH ▲"},
    {&MainMy::channel_down, "channel_down", "CH ▼"},
};
constexpr Key kCursorPad[] = {
    {&MainMy::cursor_up, "cursor_up", "▲"},           {&MainMy::cursor_left, "cursor_left", "◀"},
    {&MainMy::cursor_enter, "cursor_enter", "ENTER"}, {&MainMy::cursor_right, "cursor_right", "▶"},
    {&MainMy::cursor_down, "cursor_down", "▼"},
};
constexpr Key kColourKeys[] = {
    {&MainMy::red_a_button, "red_a_button", "A"},
    {&MainMy::green_b_button, "green_b_button", "B"},
    {&MainMy::yellow_c_button, "yellow_c_button", "C"},
    {&MainMy::blue_d_button, "blue_d_button", "D"},
};
constexpr Key kNumberPad[] = {
    {&MainMy::number1, "number1", "1"}, {&MainMy::number2, "number2", "2"},
    {&MainMy::number3, "number3", "3"}, {&MainMy::number4, "number4", "4"},
    {&MainMy::number5, "number5", "5"}, {&MainMy::number6, "number6", "6"},
    {&MainMy::number7, "number7", "7"}, {&MainMy::number8, "number8", "8"},
    {&MainMy::number9, "number9", "9"}, {&MainMy::number0, "number0", "0"},
};
constexpr Key kMorePad[] = {
    {&MainMy::ACT, "ACT", "ACT"},
    {&MainMy::AUDIO, "AUDIO", "AUDIO"},
    {&MainMy::CHANNEL_LIST, "CHANNEL_LIST", "CH LIST"},
    {&MainMy::EXIT, "EXIT", "EXIT"},
    {&MainMy::FAVORITE, "FAVORITE", "FAV"},
    {&MainMy::GAMES, "GAMES", "GAMES"},
    {&MainMy::GUIDE, "GUIDE", "GUIDE"},
    {&MainMy::INFO, "INFO", "INFO"},
    {&MainMy::LANGUAGE, "LANGUAGE", "LANGUAGE"},
    {&MainMy::MENU_HOME, "MENU_HOME", "HOME"},
    {&MainMy::MENU_MAIN, "MENU_MAIN", "MENU"},
    {&MainMy::MOVIE, "MOVIE", "MOVIE"},
    {&MainMy::ORIGINAL, "ORIGINAL", "ORIGINAL"},
    {&MainMy::PREVIOUS_CHANNEL, "PREVIOUS_CHANNEL", "PRE-CH"},
    {&MainMy::REMINDER, "REMINDER", "REMINDER"},
    {&MainMy::TV_RADIO, "TV_RADIO", "TV/RADIO"},
};

void add_keys(MainMy& screen, SceneObject& parent, std::span<const Key> keys) {
  for (const Key& key : keys) screen.*key.field = &add_button(parent, key.name, key.caption);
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
    const std::string& url = checked_instance<GameConstants>().privacy_policy_url;
    if (!url.empty()) popup.engine().device().open_url(url);
  });
  settings.rateUsBtn->add_click_listener(
      [] { checked_instance<InAppReviewMy>().ShowInAppReview(); });
}

void add_unlock_popup(MainMy& screen, SceneObject& root) {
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

  SceneObject& pad_row = add_group(root, "padRow");
  screen.numberBtn = &add_button(pad_row, "numberBtn", "123");
  screen.ok_btn = &add_button(pad_row, "ok_btn", "OK");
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
