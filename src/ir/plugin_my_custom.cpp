/*
 * Connects the app to a Java plugin object: at start it looks up the current activity, constructs
 * the plugin, hands it the activity and then has it initialise its IR manager. `_pluginInstance`
 * is the state that the later calls test before they reach into Java. A send also reads the haptic
 * setting and requests an interstitial, with or without a plugin.
 */
#include "ir/plugin_my_custom.hpp"

#include <string>

#include "ir/stored_haptic_setting.hpp"
#include "platform/ad_entry_points.hpp"
#include "platform/engine.hpp"
#include "platform/java_names.hpp"
#include "platform/singleton.hpp"

namespace tvremote {
namespace {

constexpr std::int32_t kHapticOn = 1;

}  // namespace

PluginMyCustom::~PluginMyCustom() {
  release_instance(Instance, this);
}

void PluginMyCustom::on_create() {
  claim_instance(Instance, this);
}

void PluginMyCustom::on_start() {
  object().keep_across_scenes();
  initializePlugin(std::string(kIrPluginClass));
}

void PluginMyCustom::initializePlugin(const std::string& pluginName) {
  JavaBridge& java = engine().java();
  // These lookups stand outside the try block: a JavaException from either leaves the method
  // before a plugin is constructed.
  ombraClass = java.find_class(kOmbraPlayerClass);
  ombraActivity = java_cast<JavaRef>(java.get_static_field(ombraClass, kCurrentActivityField));

  JavaClassRef plugin_class;
  try {
    plugin_class = java.find_class(pluginName);
    _pluginInstance = java.construct(plugin_class, {});
  } catch (const JavaException&) {
    // A class that is not found and a constructor that fails end alike: a null handle, one logged
    // error and no set-up calls.
    _pluginInstance = nullptr;
  }
  if (!_pluginInstance) {
    engine().log().error("Plugin initialization error");
    return;
  }
  java.call_static(plugin_class, "receiveOmbraActivity", {ombraActivity});
  initializeTheIrSenseor();
}

void PluginMyCustom::sendTheIrCode(const std::string& code, bool showMessage) {
  if (kSettingHapticPref.read(engine().store()) == kHapticOn) {
    engine().device().vibrate();
  }
  if (_pluginInstance) {
    // An exception from this call leaves the method, so neither the toast nor the interstitial
    // follows.
    const bool sent =
        java_cast<bool>(engine().java().call(_pluginInstance, "sendTheIrSignal", {code}));
    if (!sent && showMessage) Toast(std::string(kIrNotAvailableToast));
  }
  checked_instance<AdEntryPoints>().showInterstitial(0);
}

void PluginMyCustom::Toast(const std::string& msg) {
  if (_pluginInstance) engine().java().call(_pluginInstance, "Toast", {msg});
}

void PluginMyCustom::initializeTheIrSenseor() {
  if (_pluginInstance) engine().java().call(_pluginInstance, "initializeTheIrManagerOmbra", {});
}

void PluginMyCustom::Add() {
  if (!_pluginInstance) return;
  const JavaValue sum =
      engine().java().call(_pluginInstance, "Add", {std::int32_t{60}, std::int32_t{9}});
  engine().log().info("log from the ombra add function native plugin : " +
                      std::to_string(java_cast<std::int32_t>(sum)));
}

}  // namespace tvremote
