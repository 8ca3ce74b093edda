/*
 * Builds the Java side in one constructor, so every class is registered before a caller can reach
 * the bridge. The Toast class and the plugin are given the same toast layer, and the plugin takes
 * over the emitter.
 */
#include "runtime/java/java_stand_ins.hpp"

#include <utility>

#include "runtime/java/android_activity.hpp"
#include "runtime/java/android_toast_class.hpp"
#include "runtime/java/ir_plugin_class.hpp"
#include "runtime/java/ombra_player_class.hpp"

namespace tvremote {

JavaStandIns::JavaStandIns(Log& log, ToastLayer& toasts, std::unique_ptr<IrEmitter> emitter,
                           ProntoReader read_pronto)
    : ui_thread_(log) {
  register_ombra_player_class(bridge_, make_android_activity(bridge_, ui_thread_));
  register_android_toast_class(bridge_, ui_thread_, toasts);
  register_ir_plugin_class(bridge_, std::move(emitter), std::move(read_pronto), log, toasts);
}

}  // namespace tvremote
