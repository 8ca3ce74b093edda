#pragma once

#include <memory>

#include "platform/log.hpp"
#include "runtime/emitters/ir_emitter.hpp"
#include "runtime/java/android_ui_thread.hpp"
#include "runtime/java/java_bridge_registry.hpp"
#include "runtime/java/toast_layer.hpp"

namespace tvremote {

// The Java side of the runtime, assembled: the bridge with the engine's player class (whose
// current activity is the app's activity), android.widget.Toast and the IR plugin sending to
// `emitter` (null: none) what `read_pronto` makes of each code, plus the Android UI thread on which
// toasts are shown. `log` and `toasts` must outlive this object.
class JavaStandIns {
 public:
  JavaStandIns(Log& log, ToastLayer& toasts, std::unique_ptr<IrEmitter> emitter,
               ProntoReader read_pronto);

  RuntimeJavaBridge& bridge() { return bridge_; }
  AndroidUiThread& ui_thread() { return ui_thread_; }

 private:
  RuntimeJavaBridge bridge_;
  // Declared after the bridge so that it stops first: its tasks call into the bridge.
  AndroidUiThread ui_thread_;
};

}  // namespace tvremote
