#pragma once

#include <string>

namespace tvremote {

// Shows a diagnostic toast through the toast helper, only when the build flag
// `GameConstants::isTesting` is set. Main thread.
void show_test_toast(const std::string& text);

// Shows a toast meant for the user, whatever the flags say. Main thread.
void show_toast(const std::string& text);

}  // namespace tvremote
