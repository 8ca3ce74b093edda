#pragma once

#include "runtime/java/android_ui_thread.hpp"
#include "runtime/java/java_bridge_registry.hpp"
#include "runtime/java/toast_layer.hpp"

namespace tvremote {

// Registers android.widget.Toast: the static fields LENGTH_SHORT (0) and LENGTH_LONG (1),
// static makeText(context, text, duration) and the toast's show(), which puts the toast in
// `toasts`. As on Android, both work only on the UI thread; elsewhere they throw. Both
// arguments must outlive the bridge's use.
void register_android_toast_class(RuntimeJavaBridge& bridge, AndroidUiThread& ui_thread,
                                  ToastLayer& toasts);

}  // namespace tvremote
