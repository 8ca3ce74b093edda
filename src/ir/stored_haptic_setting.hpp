#pragma once

#include "platform/stored_value.hpp"

namespace tvremote {

// 1 vibrates before every IR send; anything else does not. The bridge reads it, the settings
// popup switches it.
inline constexpr StoredInt kSettingHapticPref{"SettingHapticPref", 1};

}  // namespace tvremote
