#pragma once

#include "platform/component.hpp"
#include "platform/routine.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"

namespace tvremote {

// The remote control itself: 42 keys that send the chosen model's codes, three panels (settings,
// number pad, more pad), and an unlock popup that keeps the more pad's button hidden until the
// user asks for a rewarded video.
class MainMy : public Component {
 public:
  SceneObject* settingPanel = nullptr;
  SceneObject* numberPanel = nullptr;
  SceneObject* morePanel = nullptr;
  SceneObject* unlockRemotePopUp = nullptr;
  Button* closeUnlockPopUpBtn = nullptr;
  Button* watchAdUnlockPopUpBtn = nullptr;
  Button* settingBtn = nullptr;
  Button* numberBtn = nullptr;
  Button* moreBtn = nullptr;
  TextLabel* remoteNumber = nullptr;

  // Number pad.
  Button* number1 = nullptr;
  Button* number2 = nullptr;
  Button* number3 = nullptr;
  Button* number4 = nullptr;
  Button* number5 = nullptr;
  Button* number6 = nullptr;
  Button* number7 = nullptr;
  Button* number8 = nullptr;
  Button* number9 = nullptr;
  Button* number0 = nullptr;

  // More pad.
  Button* ACT = nullptr;
  Button* AUDIO = nullptr;
  Button* CHANNEL_LIST = nullptr;
  Button* EXIT = nullptr;
  Button* FAVORITE = nullptr;
  Button* GAMES = nullptr;
  Button* GUIDE = nullptr;
  Button* INFO = nullptr;
  Button* LANGUAGE = nullptr;
  Button* MENU_HOME = nullptr;
  Button* MENU_MAIN = nullptr;
  Button* MOVIE = nullptr;
  Button* ORIGINAL = nullptr;
  Button* PREVIOUS_CHANNEL = nullptr;
  Button* REMINDER = nullptr;
  Button* TV_RADIO = nullptr;

  // Main screen keys.
  Button* powerBtn = nullptr;
  Button* muteBtn = nullptr;
  Button* channel_up = nullptr;
  Button* channel_down = nullptr;
  Button* cursor_up = nullptr;
  Button* cursor_left = nullptr;
  Button* cursor_enter = nullptr;
  Button* cursor_right = nullptr;
  Button* cursor_down = nullptr;
  Button* volume_up = nullptr;
  Button* volume_down = nullptr;
  Button* ok_btn = nullptr;
  Button* red_a_button = nullptr;
  Button* green_b_button = nullptr;
  Button* yellow_c_button = nullptr;
  Button* blue_d_button = nullptr;

  void on_start() override;
  void on_frame() override;

  // Each binds the keys of one group to the codes they send.
  void numberPadButtonsClicks();
  void morePadButtonsClicks();
  void mainScreenButtonsClicks();

 private:
  // Shows the unlock popup's close button once `sec` seconds of frame time have passed.
  Routine enableButtonAfterXSec(float sec);
};

}  // namespace tvremote
