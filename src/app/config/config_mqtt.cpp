#include "app/config/config_mqtt.hpp"

#include <string>

namespace tvremote {
namespace {

constexpr std::string_view kKnown =
    "url, ca_file, username, password_file, node_id, base_topic, discovery_prefix, discovery";

// A text key whose value `check` refuses or keeps.
template <class Check>
std::optional<Error> read_checked(const ConfigReader& reader, std::string_view key,
                                  const toml::node& node, std::string& into, Check check) {
  Expected<std::string> text = reader.string_value(key, node);
  if (!text) return Error{text.error()};
  Expected<std::string> checked = check(*text);
  if (!checked) return reader.fail(key, checked.error());
  into = *checked;
  return std::nullopt;
}

std::optional<Error> read_path(const ConfigReader& reader, std::string_view key,
                               const toml::node& node, std::optional<std::filesystem::path>& into) {
  Expected<std::filesystem::path> path = reader.path_value(key, node);
  if (!path) return Error{path.error()};
  into = *path;
  return std::nullopt;
}

}  // namespace

std::optional<Error> read_mqtt_section(const ConfigReader& reader, const toml::table& table,
                                       MqttSettings& settings) {
  const auto any_text = [](const std::string& text) { return Expected<std::string>(text); };
  for (const auto& [name, node] : table) {
    const std::string key = dotted(kMqttSection, name.str());
    std::optional<Error> error;
    if (name == "url") {
      Expected<std::string> text = reader.string_value(key, node);
      if (!text) return Error{text.error()};
      Expected<MqttBroker> broker = parse_mqtt_url(*text);
      if (!broker) return reader.fail(key, broker.error());
      settings.broker = *broker;
    } else if (name == "ca_file") {
      error = read_path(reader, key, node, settings.ca_file);
    } else if (name == "password_file") {
      error = read_path(reader, key, node, settings.password_file);
    } else if (name == "username") {
      error = read_checked(reader, key, node, settings.username, any_text);
    } else if (name == "node_id") {
      error = read_checked(reader, key, node, settings.node_id,
                           [](const std::string& text) { return checked_node_id(text); });
    } else if (name == "base_topic" || name == "discovery_prefix") {
      error = read_checked(reader, key, node,
                           name == "base_topic" ? settings.base_topic : settings.discovery_prefix,
                           [](const std::string& text) { return checked_topic_prefix(text); });
    } else if (name == "discovery") {
      Expected<bool> value = reader.bool_value(key, node);
      if (!value) return Error{value.error()};
      settings.discovery = *value;
    } else if (name == "password") {
      error = reader.fail(key,
                          "a password is never kept in the configuration; put it in a file "
                          "only you may read and name it as password_file");
    } else {
      error = reader.fail(key, "unknown key (known: " + std::string(kKnown) + ")");
    }
    if (error) return error;
  }
  return std::nullopt;
}

}  // namespace tvremote
