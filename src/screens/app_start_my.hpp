#pragma once

#include "platform/component.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"

namespace tvremote {

// The start screen of a returning user: shows the stored remote number, leads on to the model
// screen or back to the testing screen, and asks before quitting.
class AppStartMy : public Component {
 public:
  TextLabel* remoteNumber = nullptr;
  Button* startAppBtn = nullptr;
  Button* changeRemoteBtn = nullptr;
  SceneObject* exitDialog = nullptr;
  Button* yesBtn = nullptr;
  Button* noBtn = nullptr;

  void on_start() override;
  void on_frame() override;

  void yesBtnClick();
  void noBtnClick();
};

}  // namespace tvremote
