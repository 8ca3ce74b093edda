#pragma once

#include <string>
#include <string_view>

#include "platform/component.hpp"
#include "platform/java_bridge.hpp"

namespace tvremote {

// The toast of a send that failed, when the caller asked to be told.
inline constexpr std::string_view kIrNotAvailableToast = "IR Sensor NOT AVAILABLE ";

// The IR transmitter bridge: the app's only way to its Java plugin, which drives the IR
// emitter and can show a toast. One long-lived component reached through `Instance`; its
// start step keeps its object across scenes and sets up the plugin.
//
// Every operation runs on the main thread and skips its Java call while there is no plugin
// object. A failing Java call is not handled here: its JavaException ends the operation and
// the engine logs it.
class PluginMyCustom : public Component {
 public:
  static inline PluginMyCustom* Instance = nullptr;
  static constexpr std::string_view kInstanceOwner = "PluginMyCustom";
  JavaClassRef ombraClass;
  JavaRef ombraActivity;
  JavaRef _pluginInstance;

  PluginMyCustom() = default;
  ~PluginMyCustom() override;

  void on_create() override;
  void on_start() override;

  // Vibrates (per the haptic setting), sends `code` unchanged through the plugin, shows the
  // failure toast when asked to, then requests an interstitial, in that order.
  void sendTheIrCode(const std::string& code, bool showMessage);
  void Toast(const std::string& msg);
  void initializeTheIrSenseor();
  // Only logs the plugin's answer; nothing in the app calls it.
  void Add();

 private:
  void initializePlugin(const std::string& pluginName);
};

}  // namespace tvremote
