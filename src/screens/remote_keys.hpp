#pragma once

#include <array>
#include <span>
#include <string_view>

#include "ir/code_list.hpp"
#include "screens/main_my.hpp"

namespace tvremote {

// One key of the remote on the main screen: the field of MainMy it fills, the name and caption
// of its button, the catalogue command it sends (element model index minus one of `codes`), and
// the desktop keys that press it on the web page (none, one or two).
struct RemoteKey {
  Button* MainMy::*button;
  std::string_view name;
  std::string_view caption;
  std::span<const std::string_view> codes;
  std::array<std::string_view, 2> keyboard{};
};

// The keys by where they sit on the screen, in the order the scene adds them.
inline constexpr RemoteKey kPowerRow[] = {
    {&MainMy::powerBtn, "powerBtn", "POWER", CodeList::CMD_TV_POWER_TOGGLE, {"p", "P"}},
    {&MainMy::muteBtn, "muteBtn", "MUTE", CodeList::CMD_TV_MUTE, {"m", "M"}},
};
inline constexpr RemoteKey kVolumeRocker[] = {
    {&MainMy::volume_up, "volume_up", "VOL +", CodeList::CMD_TV_VOLUME_UP, {"+", "="}},
    {&MainMy::volume_down, "volume_down", "VOL −", CodeList::CMD_TV_VOLUME_DOWN, {"-", "−"}},
};
inline constexpr RemoteKey kChannelRocker[] = {
    {&MainMy::channel_up, "channel_up", "CH ▲", CodeList::CMD_TV_CHANNEL_UP, {"PageUp"}},
    {&MainMy::channel_down, "channel_down", "CH ▼", CodeList::CMD_TV_CHANNEL_DOWN, {"PageDown"}},
};
inline constexpr RemoteKey kCursorPad[] = {
    {&MainMy::cursor_up, "cursor_up", "▲", CodeList::CMD_TV_CURSOR_UP, {"ArrowUp"}},
    {&MainMy::cursor_left, "cursor_left", "◀", CodeList::CMD_TV_CURSOR_LEFT, {"ArrowLeft"}},
    {&MainMy::cursor_enter, "cursor_enter", "ENTER", CodeList::CMD_TV_CURSOR_ENTER},
    {&MainMy::cursor_right, "cursor_right", "▶", CodeList::CMD_TV_CURSOR_RIGHT, {"ArrowRight"}},
    {&MainMy::cursor_down, "cursor_down", "▼", CodeList::CMD_TV_CURSOR_DOWN, {"ArrowDown"}},
};
inline constexpr RemoteKey kColourKeys[] = {
    {&MainMy::red_a_button, "red_a_button", "A", CodeList::CMD_TV_RED_A},
    {&MainMy::green_b_button, "green_b_button", "B", CodeList::CMD_TV_GREEN_B},
    {&MainMy::yellow_c_button, "yellow_c_button", "C", CodeList::CMD_TV_YELLOW_C},
    {&MainMy::blue_d_button, "blue_d_button", "D", CodeList::CMD_TV_BLUE_D},
};
// The OK key sits in the row of the panel openers.
inline constexpr RemoteKey kOkKey[] = {
    {&MainMy::ok_btn, "ok_btn", "OK", CodeList::CMD_TV_ENTER, {"Enter"}},
};
inline constexpr RemoteKey kNumberPad[] = {
    {&MainMy::number1, "number1", "1", CodeList::CMD_NUM_1, {"1"}},
    {&MainMy::number2, "number2", "2", CodeList::CMD_NUM_2, {"2"}},
    {&MainMy::number3, "number3", "3", CodeList::CMD_NUM_3, {"3"}},
    {&MainMy::number4, "number4", "4", CodeList::CMD_NUM_4, {"4"}},
    {&MainMy::number5, "number5", "5", CodeList::CMD_NUM_5, {"5"}},
    {&MainMy::number6, "number6", "6", CodeList::CMD_NUM_6, {"6"}},
    {&MainMy::number7, "number7", "7", CodeList::CMD_NUM_7, {"7"}},
    {&MainMy::number8, "number8", "8", CodeList::CMD_NUM_8, {"8"}},
    {&MainMy::number9, "number9", "9", CodeList::CMD_NUM_9, {"9"}},
    {&MainMy::number0, "number0", "0", CodeList::CMD_NUM_0, {"0"}},
};
inline constexpr RemoteKey kMorePad[] = {
    {&MainMy::ACT, "ACT", "ACT", CodeList::CMD_TV_ACT},
    {&MainMy::AUDIO, "AUDIO", "AUDIO", CodeList::CMD_TV_AUDIO},
    {&MainMy::CHANNEL_LIST, "CHANNEL_LIST", "CH LIST", CodeList::CMD_TV_CHANNEL_LIST},
    {&MainMy::EXIT, "EXIT", "EXIT", CodeList::CMD_TV_EXIT},
    {&MainMy::FAVORITE, "FAVORITE", "FAV", CodeList::CMD_TV_FAVORITE},
    {&MainMy::GAMES, "GAMES", "GAMES", CodeList::CMD_TV_GAME},
    {&MainMy::GUIDE, "GUIDE", "GUIDE", CodeList::CMD_TV_GUIDE},
    {&MainMy::INFO, "INFO", "INFO", CodeList::CMD_TV_INFO},
    {&MainMy::LANGUAGE, "LANGUAGE", "LANGUAGE", CodeList::CMD_TV_LANGUAGE},
    {&MainMy::MENU_HOME, "MENU_HOME", "HOME", CodeList::CMD_TV_MENU_HOME},
    {&MainMy::MENU_MAIN, "MENU_MAIN", "MENU", CodeList::CMD_TV_MENU_MAIN},
    {&MainMy::MOVIE, "MOVIE", "MOVIE", CodeList::CMD_TV_PICTURE_MODE_MOVIE},
    {&MainMy::ORIGINAL, "ORIGINAL", "ORIGINAL", CodeList::CMD_TV_ORIGINAL},
    {&MainMy::PREVIOUS_CHANNEL, "PREVIOUS_CHANNEL", "PRE-CH", CodeList::CMD_TV_PREVIOUS_CHANNEL},
    {&MainMy::REMINDER, "REMINDER", "REMINDER", CodeList::CMD_TV_REMINDER},
    {&MainMy::TV_RADIO, "TV_RADIO", "TV/RADIO", CodeList::CMD_TV_TV_RADIO},
};

// All 42 keys, group by group.
inline constexpr std::span<const RemoteKey> kRemoteKeyGroups[] = {
    kPowerRow, kVolumeRocker, kChannelRocker, kCursorPad, kColourKeys, kOkKey, kNumberPad, kMorePad,
};

}  // namespace tvremote
