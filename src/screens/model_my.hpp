#pragma once

#include "platform/component.hpp"
#include "platform/widgets.hpp"

namespace tvremote {

// The model screen: the user picks which of the two codes of each command the remote sends.
class ModelMy : public Component {
 public:
  TextLabel* remoteNumber = nullptr;
  Button* modelButton1 = nullptr;
  Button* modelButton2 = nullptr;

  void on_start() override;
  void on_frame() override;

 private:
  void select_model(int model);
};

}  // namespace tvremote
