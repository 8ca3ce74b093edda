#pragma once

#include <string>

#include "platform/component.hpp"
#include "platform/widgets.hpp"

namespace tvremote {

// The settings popup: binds the haptic button to the stored vibration setting, its outline
// highlight showing whether the setting is on.
class SettingPopUpMy : public Component {
 public:
  // The privacy policy and rate-us buttons are scene content; no handler comes from here.
  Button* privacyPolicyBtn = nullptr;
  Button* hapticBtn = nullptr;
  Button* rateUsBtn = nullptr;

  void on_start() override;

  // Makes `button` toggle the stored on/off value `prefsName` (1 on, anything else off),
  // highlighted while it is on. The button must carry an outline highlight.
  void settingFun(Button* button, std::string prefsName);
};

}  // namespace tvremote
