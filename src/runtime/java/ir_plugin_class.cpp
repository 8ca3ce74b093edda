#include "runtime/java/ir_plugin_class.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "platform/java_names.hpp"

namespace tvremote {
namespace {

// What every plugin object shares: one emitter for the one IR device.
struct PluginState {
  std::unique_ptr<IrEmitter> emitter;
  ProntoReader read_pronto;
  Log& log;
  JavaBridge& bridge;
  ToastLayer& toasts;
  // Null until receiveOmbraActivity runs. A later call replaces it, and since an Object parameter
  // accepts null, such a call can also clear it, after which Toast throws again.
  JavaRef activity;
};

// The code is read before the emitter is looked at, so a malformed code is reported as such even
// when there is no emitter.
bool send_signal(PluginState& state, const std::string& code) {
  const Expected<IrSignal> signal = state.read_pronto(code);
  if (!signal) {
    state.log.error("IR plugin: not sent, the Pronto code is malformed: " + signal.error());
    return false;
  }
  if (!state.emitter) {
    state.log.error("IR plugin: not sent, there is no IR emitter");
    return false;
  }
  return state.emitter->send(*signal).ok();
}

// Adds in 64 bits, where two 32-bit values cannot overflow, and then checks the range: 2147483647
// + 1 gives 2147483648, above the int maximum, so it throws.
std::int32_t add_exact(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = std::int64_t{a} + std::int64_t{b};
  if (sum < std::numeric_limits<std::int32_t>::min() ||
      sum > std::numeric_limits<std::int32_t>::max()) {
    throw JavaException("java.lang.ArithmeticException: integer overflow");
  }
  return static_cast<std::int32_t>(sum);
}

JavaRef make_plugin_object(const std::shared_ptr<PluginState>& state) {
  auto plugin = std::make_shared<StandInObject>(std::string(kIrPluginClass));
  plugin->add_method(
      "initializeTheIrManagerOmbra",
      {{}, [state](const JavaArgs&) {
         state->log.info(state->emitter
                             ? "IR plugin: signals go to " + state->emitter->description()
                             : std::string("IR plugin: no IR emitter, sends fail"));
         return JavaValue{};
       }});
  plugin->add_method("sendTheIrSignal",
                     {{JavaType::String}, [state](const JavaArgs& args) {
                        return JavaValue(send_signal(*state, std::get<std::string>(args[0])));
                      }});
  // Like any Android code off the UI thread, the plugin shows its toast through the
  // activity it was handed.
  plugin->add_method(
      "Toast", {{JavaType::String}, [state](const JavaArgs& args) {
                  if (!state->activity) {
                    throw JavaException(
                        "java.lang.IllegalStateException: PluginInstance.Toast before "
                        "receiveOmbraActivity handed it an activity");
                  }
                  // The runnable may run after this call has returned, so it owns a copy of the
                  // text and a share of the state instead of referring to `args`.
                  const JavaRef show =
                      state->bridge.make_runnable([state, text = std::get<std::string>(args[0])] {
                        state->toasts.show(text, ToastLength::Short);
                      });
                  state->bridge.call(state->activity, "runOnUiThread", {show});
                  return JavaValue{};
                }});
  plugin->add_method("Add", {{JavaType::Int, JavaType::Int}, [](const JavaArgs& args) {
                               return JavaValue(add_exact(std::get<std::int32_t>(args[0]),
                                                          std::get<std::int32_t>(args[1])));
                             }});
  return plugin;
}

}  // namespace

void register_ir_plugin_class(RuntimeJavaBridge& bridge, std::unique_ptr<IrEmitter> emitter,
                              ProntoReader read_pronto, Log& log, ToastLayer& toasts) {
  auto state = std::make_shared<PluginState>(
      PluginState{std::move(emitter), std::move(read_pronto), log, bridge, toasts, nullptr});
  StandInClass& plugin_class = bridge.register_class(std::string(kIrPluginClass));
  // Each construction makes a new object around the same state, so no object has an emitter or
  // activity of its own.
  plugin_class.set_constructor(
      {{}, [state](const JavaArgs&) { return JavaValue(make_plugin_object(state)); }});
  plugin_class.add_static_method("receiveOmbraActivity",
                                 {{JavaType::Object}, [state](const JavaArgs& args) {
                                    state->activity = std::get<JavaRef>(args[0]);
                                    return JavaValue{};
                                  }});
}

}  // namespace tvremote
