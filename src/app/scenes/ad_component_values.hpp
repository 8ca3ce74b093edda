#pragma once

#include <string>

#include "ads/app_open_ad_helper.hpp"
#include "ads/game_constants.hpp"
#include "ads/google_admob_ad_my.hpp"

namespace tvremote {

// The build flags of a release: no diagnostic toasts, and no forced test units (the AdMob ids
// default to the public test units anyway, so no ad account is ever used).
inline GameConstantsFlags release_build_flags() {
  GameConstantsFlags flags;
  flags.isTesting = false;
  flags.isTestAdEnabled = false;
  return flags;
}

// What the first scene sets on the long-lived ad objects; the configuration file may
// override any of it.
struct AdComponentValues {
  GameConstantsFlags game_constants = release_build_flags();
  GoogleAdmobAdMySettings ad_manager;
  // The address of the ad unit file that AdmobServer downloads; it is in the first scene only
  // while ad_manager.serverAdUnitsEnabled is set.
  std::string jsonFileURL;
  std::string app_open_ad_unit_id{kTestAppOpenUnit};

  bool operator==(const AdComponentValues&) const = default;
};

}  // namespace tvremote
