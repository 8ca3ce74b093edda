#pragma once

#include <string_view>

#include "platform/java_bridge.hpp"
#include "runtime/java/android_ui_thread.hpp"

namespace tvremote {

inline constexpr std::string_view kOmbraActivityClass = "com.ombra.player.OmbraPlayerActivity";

// The app's Android activity. runOnUiThread(Runnable) runs the runnable on `ui_thread`: at
// once when called there, else queued. Both must outlive every task they run.
JavaRef make_android_activity(JavaBridge& bridge, AndroidUiThread& ui_thread);

}  // namespace tvremote
