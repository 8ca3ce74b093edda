#pragma once

#include <string>
#include <string_view>

#include "platform/component.hpp"

namespace tvremote {

// The build flags that the ad and store code reads through `Instance`. The scene builder may
// set any field before the object is created; the values below are the built-in ones.
class GameConstants : public Component {
 public:
  std::string ONESIGNAL_APP_ID;
  static inline GameConstants* Instance = nullptr;
  static constexpr std::string_view kInstanceOwner = "GameConstants";
  bool isTestingMediation = true;
  // Switches on the diagnostic toasts of the ad and store code.
  bool isTesting = true;
  bool resetSavedData = false;
  // Makes the ad manager use the public test ad units.
  bool isTestAdEnabled = true;
  float msToWait = 0.0f;
  int showFirstClaimAfterLevel = 0;
  int sceneOffset = 2;
  std::string privacy_policy_url;

  GameConstants() = default;
  ~GameConstants() override;

  void on_create() override;
};

}  // namespace tvremote
