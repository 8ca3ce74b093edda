#pragma once

#include <string_view>

namespace tvremote {

// The Java names the app reaches through the bridge; the runtime's stand-ins register under
// the same names.
inline constexpr std::string_view kOmbraPlayerClass = "com.ombra.player.OmbraPlayer";
// Static field of the player class holding the current activity (null when there is none).
inline constexpr std::string_view kCurrentActivityField = "currentActivity";
inline constexpr std::string_view kAndroidToastClass = "android.widget.Toast";
inline constexpr std::string_view kIrPluginClass = "com.custom.ombraplugin.PluginInstance";

}  // namespace tvremote
