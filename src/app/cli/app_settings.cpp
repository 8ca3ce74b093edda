/*
 * Settles the run's configuration in layers: built-in defaults or the config file first, then each
 * command-line option that was given replaces its own value. The first part that fails ends the
 * work, and option errors name their option.
 */
#include "app/cli/app_settings.hpp"

#include "app/mqtt/mqtt_settings.hpp"

namespace tvremote {

Expected<AppConfig> settle_config(const std::optional<std::filesystem::path>& config_file,
                                  const std::optional<std::filesystem::path>& data_dir,
                                  const std::optional<std::string>& listen,
                                  const std::optional<std::string>& ir,
                                  const std::optional<std::string>& scene,
                                  const std::optional<std::string>& mqtt) {
  Expected<AppConfig> config =
      config_file ? load_config(*config_file) : Expected<AppConfig>(AppConfig{});
  if (!config) return config;
  AppConfig settled = *config;
  if (data_dir) settled.data_dir = *data_dir;
  if (listen) {
    const Expected<ListenAddress> address = parse_listen_address(*listen);
    if (!address) return Error{"--listen: " + address.error()};
    settled.listen = *address;
  }
  if (ir) {
    const Expected<EmitterSetting> setting = parse_emitter_setting(*ir);
    if (!setting) return Error{"--ir: " + setting.error()};
    settled.ir = *setting;
  }
  // Only the broker is replaced; the rest of the MQTT settings stay as loaded.
  if (mqtt) {
    const Expected<MqttBroker> broker = parse_mqtt_url(*mqtt);
    if (!broker) return Error{"--mqtt: " + broker.error()};
    settled.mqtt.broker = *broker;
  }
  if (scene) {
    settled.scenes.start_scene = *scene;
    // The whole scene group is checked with the new start scene in place, so values from the file
    // count too; only the error is used.
    const Expected<SceneValues> scenes = validate_scene_values(settled.scenes);
    if (!scenes) return Error{"--scene: " + scenes.error()};
  }
  return settled;
}

}  // namespace tvremote
