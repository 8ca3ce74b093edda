#pragma once

#include <array>
#include <span>
#include <string_view>

#include "ir/code_list.hpp"
#include "screens/main_my.hpp"

namespace tvremote {

// One key of the main screen and the catalogue command it sends: element model index minus
// one of `codes`.
struct KeyBinding {
  Button* MainMy::*button;
  std::span<const std::string_view> codes;
};

inline const std::array<KeyBinding, 10> kNumberPadBindings{{
    {&MainMy::number1, CodeList::CMD_NUM_1},
    {&MainMy::number2, CodeList::CMD_NUM_2},
    {&MainMy::number3, CodeList::CMD_NUM_3},
    {&MainMy::number4, CodeList::CMD_NUM_4},
    {&MainMy::number5, CodeList::CMD_NUM_5},
    {&MainMy::number6, CodeList::CMD_NUM_6},
    {&MainMy::number7, CodeList::CMD_NUM_7},
    {&MainMy::number8, CodeList::CMD_NUM_8},
    {&MainMy::number9, CodeList::CMD_NUM_9},
    {&MainMy::number0, CodeList::CMD_NUM_0},
}};

inline const std::array<KeyBinding, 16> kMorePadBindings{{
    {&MainMy::ACT, CodeList::CMD_TV_ACT},
    {&MainMy::AUDIO, CodeList::CMD_TV_AUDIO},
    {&MainMy::CHANNEL_LIST, CodeList::CMD_TV_CHANNEL_LIST},
    {&MainMy::EXIT, CodeList::CMD_TV_EXIT},
    {&MainMy::FAVORITE, CodeList::CMD_TV_FAVORITE},
    {&MainMy::GAMES, CodeList::CMD_TV_GAME},
    {&MainMy::GUIDE, CodeList::CMD_TV_GUIDE},
    {&MainMy::INFO, CodeList::CMD_TV_INFO},
    {&MainMy::LANGUAGE, CodeList::CMD_TV_LANGUAGE},
    {&MainMy::MENU_HOME, CodeList::CMD_TV_MENU_HOME},
    {&MainMy::MENU_MAIN, CodeList::CMD_TV_MENU_MAIN},
    {&MainMy::MOVIE, CodeList::CMD_TV_PICTURE_MODE_MOVIE},
    {&MainMy::ORIGINAL, CodeList::CMD_TV_ORIGINAL},
    {&MainMy::PREVIOUS_CHANNEL, CodeList::CMD_TV_PREVIOUS_CHANNEL},
    {&MainMy::REMINDER, CodeList::CMD_TV_REMINDER},
    {&MainMy::TV_RADIO, CodeList::CMD_TV_TV_RADIO},
}};

inline const std::array<KeyBinding, 16> kMainScreenBindings{{
    {&MainMy::powerBtn, CodeList::CMD_TV_POWER_TOGGLE},
    {&MainMy::muteBtn, CodeList::CMD_TV_MUTE},
    {&MainMy::channel_up, CodeList::CMD_TV_CHANNEL_UP},
    {&MainMy::channel_down, CodeList::CMD_TV_CHANNEL_DOWN},
    {&MainMy::cursor_up, CodeList::CMD_TV_CURSOR_UP},
    {&MainMy::cursor_left, CodeList::CMD_TV_CURSOR_LEFT},
    {&MainMy::cursor_enter, CodeList::CMD_TV_CURSOR_ENTER},
    {&MainMy::cursor_right, CodeList::CMD_TV_CURSOR_RIGHT},
    {&MainMy::cursor_down, CodeList::CMD_TV_CURSOR_DOWN},
    {&MainMy::volume_up, CodeList::CMD_TV_VOLUME_UP},
    {&MainMy::volume_down, CodeList::CMD_TV_VOLUME_DOWN},
    {&MainMy::ok_btn, CodeList::CMD_TV_ENTER},
    {&MainMy::red_a_button, CodeList::CMD_TV_RED_A},
    {&MainMy::green_b_button, CodeList::CMD_TV_GREEN_B},
    {&MainMy::yellow_c_button, CodeList::CMD_TV_YELLOW_C},
    {&MainMy::blue_d_button, CodeList::CMD_TV_BLUE_D},
}};

}  // namespace tvremote
