/*
 * Reads the [mqtt] section into MqttSettings, one key at a time. read_mqtt_section walks the table
 * and read_mqtt_key chooses by name how a value is read: as a path, a flag, a broker URL or a text
 * with its own check. A refused value leaves its setting untouched and ends the walk.
 */
#include "app/config/config_mqtt.hpp"

#include <string>

namespace tvremote {
namespace {

// Written by hand, so it must be kept in step with the branches of read_mqtt_key. `password` is
// left out because it is refused.
constexpr std::string_view kKnown =
    "url, ca_file, username, password_file, node_id, base_topic, discovery_prefix, discovery";

// A text key whose value `check` refuses or keeps.
template <class Check>
Expected<void> read_checked(const ConfigReader& reader, std::string_view key,
                            const toml::node& node, std::string& into, Check check) {
  TRY_VALUE(text, reader.string_value(key, node));
  Expected<std::string> checked = check(text);
  if (!checked) return reader.fail(key, checked.error());
  // Stores what the check returned, not the text that was read, so a check decides the final form
  // of the value.
  into = *checked;
  return {};
}

Expected<void> read_path(const ConfigReader& reader, std::string_view key, const toml::node& node,
                         std::optional<std::filesystem::path>& into) {
  TRY_VALUE(path, reader.path_value(key, node));
  into = std::move(path);
  return {};
}

// `name` is the bare key and chooses the branch; `key` carries the section too and serves the
// messages.
Expected<void> read_mqtt_key(const ConfigReader& reader, std::string_view name,
                             const std::string& key, const toml::node& node,
                             MqttSettings& settings) {
  const auto any_text = [](const std::string& text) { return Expected<std::string>(text); };
  if (name == "url") {
    TRY_VALUE(text, reader.string_value(key, node));
    Expected<MqttBroker> broker = parse_mqtt_url(text);
    if (!broker) return reader.fail(key, broker.error());
    // Setting the broker is what turns MQTT on: without one, ServedApp::open_mqtt_door returns
    // before it starts anything.
    settings.broker = *broker;
    return {};
  }
  if (name == "ca_file") return read_path(reader, key, node, settings.ca_file);
  if (name == "password_file") return read_path(reader, key, node, settings.password_file);
  if (name == "username") return read_checked(reader, key, node, settings.username, any_text);
  if (name == "node_id") {
    return read_checked(reader, key, node, settings.node_id,
                        [](const std::string& text) { return checked_node_id(text); });
  }
  if (name == "base_topic" || name == "discovery_prefix") {
    // Both fields are std::string, so the conditional yields the chosen field itself and
    // read_checked writes into the settings, not into a copy.
    return read_checked(reader, key, node,
                        name == "base_topic" ? settings.base_topic : settings.discovery_prefix,
                        [](const std::string& text) { return checked_topic_prefix(text); });
  }
  if (name == "discovery") {
    TRY_VALUE(value, reader.bool_value(key, node));
    settings.discovery = value;
    return {};
  }
  // Has its own branch so that the message can point to password_file. The value is not read and
  // does not appear in the message.
  if (name == "password") {
    return reader.fail(key,
                       "a password is never kept in the configuration; put it in a file only you "
                       "may read and name it as password_file");
  }
  return reader.fail(key, "unknown key (known: " + std::string(kKnown) + ")");
}

}  // namespace

Expected<void> read_mqtt_section(const ConfigReader& reader, const toml::table& table,
                                 MqttSettings& settings) {
  // No key is required: a section without `url` is accepted and simply leaves the broker as it
  // was.
  for (const auto& [name, node] : table) {
    TRY(read_mqtt_key(reader, name.str(), dotted(kMqttSection, name.str()), node, settings));
  }
  return {};
}

}  // namespace tvremote
