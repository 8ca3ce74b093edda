#pragma once

#include <string_view>

namespace tvremote {

// The names scenes are loaded by. Nothing in the app loads the loading scene by name; it is the
// first scene of the run, and only the scene registry names it.
inline constexpr std::string_view kLoadingScene = "loading";
inline constexpr std::string_view kTestScene = "test";
inline constexpr std::string_view kModelScene = "model";
inline constexpr std::string_view kMainScene = "main";
inline constexpr std::string_view kAppStartScene = "app_start";

}  // namespace tvremote
