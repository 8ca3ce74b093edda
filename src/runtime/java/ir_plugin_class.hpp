#pragma once

#include <memory>

#include "platform/ir_signal.hpp"
#include "platform/log.hpp"
#include "runtime/emitters/ir_emitter.hpp"
#include "runtime/java/java_bridge_registry.hpp"
#include "runtime/java/toast_layer.hpp"

namespace tvremote {

// Registers the app's Java plugin, com.custom.ombraplugin.PluginInstance:
//  - constructor (): a plugin object; every object shares the class's one emitter;
//  - static receiveOmbraActivity(activity): keeps the activity, through which Toast shows;
//  - initializeTheIrManagerOmbra(): logs which emitter the signals go to;
//  - sendTheIrSignal(String code) -> boolean: reads the Pronto code with `read_pronto` and hands
//  the signal to
//    the emitter (which sends the once sequence, then the repeat sequence once); true only when
//    the emitter took the whole signal; false, with a log line, for a malformed code or no
//    emitter (`emitter` null);
//  - Toast(String text): a short toast in `toasts`, shown through the activity's
//    runOnUiThread; java.lang.IllegalStateException before an activity was received;
//  - Add(int a, int b) -> int: the sum; java.lang.ArithmeticException when it overflows, as
//    Math.addExact throws.
// `log` and `toasts` must outlive the bridge's use.
void register_ir_plugin_class(RuntimeJavaBridge& bridge, std::unique_ptr<IrEmitter> emitter,
                              ProntoReader read_pronto, Log& log, ToastLayer& toasts);

}  // namespace tvremote
