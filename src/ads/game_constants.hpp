#pragma once

#include <string>
#include <string_view>

#include "platform/component.hpp"

namespace tvremote {

// The build flags, with the values the flags object holds when it is constructed; a build sets
// its own before the object is created (the app's are those of a release build).
struct GameConstantsFlags {
  std::string ONESIGNAL_APP_ID;    // read by nothing
  bool isTestingMediation = true;  // read by nothing
  // Switches on the diagnostic toasts (test toasts) of the ad and store code and, with
  // isTestAdEnabled, the public test ad units.
  bool isTesting = true;
  bool resetSavedData = false;  // read by nothing
  // Makes the ad manager use the public test ad units.
  bool isTestAdEnabled = true;
  float msToWait = 0.0f;             // read by nothing
  int showFirstClaimAfterLevel = 0;  // read by nothing
  int sceneOffset = 2;               // read by nothing
  // The page the settings' "Privacy policy" button opens in a new tab; empty, the button does
  // nothing.
  std::string privacy_policy_url;

  bool operator==(const GameConstantsFlags&) const = default;
};

// The flags object that the ad and store code reads through `Instance`.
class GameConstants : public Component, public GameConstantsFlags {
 public:
  static inline GameConstants* Instance = nullptr;
  static constexpr std::string_view kInstanceOwner = "GameConstants";

  GameConstants() = default;
  explicit GameConstants(const GameConstantsFlags& flags) : GameConstantsFlags(flags) {}
  ~GameConstants() override;

  void on_create() override;
};

}  // namespace tvremote
