#pragma once

// How the app reaches an MQTT broker: `--mqtt URL` and the configuration's [mqtt] table. Pure:
// nothing here connects or reads a file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/expected.hpp"

namespace tvremote {

struct MqttBroker {
  std::string host;
  std::uint16_t port = 1883;
  bool tls = false;

  bool operator==(const MqttBroker&) const = default;
};

struct MqttSettings {
  // None: the app connects to no broker.
  std::optional<MqttBroker> broker;
  // TLS: the certificates that the broker's is checked against; none: the system's.
  std::optional<std::filesystem::path> ca_file;
  std::string username;
  // The password's only source: a file that nobody but this user may read.
  std::optional<std::filesystem::path> password_file;
  // Empty: made from the host name and the data directory (default_node_id).
  std::string node_id;
  std::string base_topic = "tvremote";
  std::string discovery_prefix = "homeassistant";
  bool discovery = true;
};

// mqtt://HOST[:PORT] (port 1883) or mqtts://HOST[:PORT] (port 8883, TLS).
Expected<MqttBroker> parse_mqtt_url(std::string_view url);

// "mqtt://HOST:PORT" or "mqtts://HOST:PORT", for messages and the page.
std::string broker_url(const MqttBroker& broker);

// 1 to 64 characters of a-z, 0-9, '_' and '-': safe in a topic, a client id and Home
// Assistant's ids alike.
Expected<std::string> checked_node_id(std::string_view node_id);

// A topic prefix: not empty, no wildcard, no '/' at either end, no empty level.
Expected<std::string> checked_topic_prefix(std::string_view prefix);

// The host name, lowered and with every other character made '-', and a short hash of the
// data directory, so that two apps of one machine differ and a restart keeps its id.
std::string default_node_id(std::string_view host_name, const std::filesystem::path& data_dir);

}  // namespace tvremote
