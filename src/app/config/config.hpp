#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/mqtt/mqtt_settings.hpp"
#include "app/scenes/scene_values.hpp"
#include "platform/expected.hpp"
#include "runtime/emitters/emitter_setting.hpp"
#include "runtime/sim/sim_settings.hpp"
#include "runtime/sim/sim_store_settings.hpp"
#include "web/listen_address.hpp"

namespace tvremote {

// What the app's TOML file sets. Every key is optional; a missing one keeps the value below,
// which is what the app is built with.
struct AppConfig {
  ListenAddress listen{"127.0.0.1", 8080};
  // Unset: the default data directory ($XDG_DATA_HOME/tvremote or ~/.local/share/tvremote).
  std::optional<std::filesystem::path> data_dir;
  EmitterSetting ir;
  SceneValues scenes;
  // How the simulated ad networks behave ([sim] and its sub-tables).
  SimSettings sim;
  // How the simulated store services answer ([sim.review], [sim.update]).
  StoreSimSettings store_sim;
  // The MQTT broker and the node's topics ([mqtt]); no broker: no MQTT.
  MqttSettings mqtt;
};

// Reads the file. Unknown keys, values of the wrong type and values out of range are refused
// with a message that names the file and the key; nothing is half-applied.
Expected<AppConfig> load_config(const std::filesystem::path& file);

// The same for text already read; `source` names it in messages and is where a relative
// data_dir is taken from.
Expected<AppConfig> parse_config(std::string_view text, const std::filesystem::path& source);

}  // namespace tvremote
