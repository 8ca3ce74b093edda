#pragma once

#include <toml++/toml.h>

#include <optional>
#include <string_view>

#include "app/config/config_reader.hpp"
#include "app/mqtt/mqtt_settings.hpp"

namespace tvremote {

inline constexpr std::string_view kMqttSection = "mqtt";

// [mqtt] url, ca_file, username, password_file, node_id, base_topic, discovery_prefix,
// discovery. A password has no key: it is only ever read from password_file.
Expected<void> read_mqtt_section(const ConfigReader& reader, const toml::table& table,
                                 MqttSettings& settings);

}  // namespace tvremote
