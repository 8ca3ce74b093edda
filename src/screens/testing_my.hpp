#pragma once

#include "platform/component.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"

namespace tvremote {

// The remote testing screen: the user steps through remote numbers, fires the power test code
// and confirms the remote that made the TV react.
class TestingMy : public Component {
 public:
  Button* nextBtn = nullptr;
  Button* previousBtn = nullptr;
  Button* testIrPowerBtn = nullptr;
  TextLabel* remoteCountText = nullptr;

 private:
  int counter_ = 1;

 public:
  // The highest remote number; at least 1.
  int max_counter = 71;
  SceneObject* isRemoteWorkingPopUp = nullptr;
  Button* yesBtn = nullptr;
  Button* noBtn = nullptr;

  void on_start() override;
  void on_frame() override;

  void updateCounterText();
  void RightbtnClick();
  void LeftbtnClick();
  void PowerbtnClick();
  void yesBtnClick();
  void noBtnClick();
};

}  // namespace tvremote
