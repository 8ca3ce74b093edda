/*
 * Turns the remote screen's key table into the retained config messages that Home Assistant reads
 * to build its entities. The button list is made once from that table and then serves the configs,
 * the event types and the check of key names. Each entity goes through one helper that adds the
 * shared fields, so a config here states just what is its own.
 */
#include "app/mqtt/mqtt_discovery.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "ir/code_list.hpp"
#include "screens/remote_keys.hpp"

namespace tvremote {
namespace {

using Json = nlohmann::ordered_json;

// The catalogue field whose entries the remote key sends.
std::string_view field_name_of(const RemoteKey& key) {
  // Compares the address of the codes, not their content: a key matches when it views the very
  // array the catalogue field views. A key holding a copy of the codes would get an empty name.
  for (const CodeField& field : CodeList::fields()) {
    if (field.codes.data() == key.codes.data()) return field.name;
  }
  return {};
}

Json device_json(const DiscoveryDevice& device) {
  Json out = {{"identifiers", Json::array({"tvremote_" + device.node_id})},
              {"name", "tvremote " + device.node_id},
              {"manufacturer", "tvremote"},
              {"model", "tvremote IR remote"},
              {"sw_version", device.version}};
  if (device.page_url) out["configuration_url"] = *device.page_url;
  return out;
}

}  // namespace

const std::vector<RemoteButton>& remote_buttons() {
  static const std::vector<RemoteButton> buttons = [] {
    std::vector<RemoteButton> made;
    for (const std::span<const RemoteKey> group : kRemoteKeyGroups) {
      for (const RemoteKey& key : group)
        made.push_back({key.name, key.caption, field_name_of(key)});
    }
    return made;
  }();
  return buttons;
}

bool is_remote_key(std::string_view key) {
  return std::ranges::any_of(remote_buttons(),
                             [key](const RemoteButton& button) { return button.key == key; });
}

std::vector<RetainedMessage> discovery_messages(const MqttTopics& topics, std::string_view prefix,
                                                const DiscoveryDevice& device) {
  const std::string id_base = "tvremote_" + device.node_id + "_";
  const Json device_block = device_json(device);
  std::vector<RetainedMessage> messages;
  // Every entity: its id, the device it belongs to, and the node's availability.
  const auto add = [&](std::string_view component, std::string_view object, Json config) {
    // With node "tv1" and object "model" the id is "tvremote_tv1_model", and with prefix
    // "homeassistant" the topic is "homeassistant/select/tv1/model/config".
    config["unique_id"] = id_base + std::string(object);
    config["availability_topic"] = topics.availability();
    config["payload_available"] = kOnline;
    config["payload_not_available"] = kOffline;
    config["device"] = device_block;
    messages.push_back({std::string(prefix) + "/" + std::string(component) + "/" + device.node_id +
                            "/" + std::string(object) + "/config",
                        config.dump()});
  };
  Json event_types = Json::array();
  for (const RemoteButton& button : remote_buttons()) {
    // The buttons share one command topic; the payload tells which key is pressed.
    add("button", button.name,
        {{"name", button.caption},
         {"command_topic", topics.send()},
         {"payload_press", button.key},
         {"qos", 1}});
    event_types.push_back(button.key);
  }
  // Added last, so that a signal outside the remote's keys also has a declared event type.
  event_types.push_back(kOtherEventType);
  add("select", "model",
      {{"name", "Model"},
       {"command_topic", topics.model_set()},
       {"state_topic", topics.state()},
       {"value_template", "{{ value_json.model }}"},
       {"options", Json::array({"1", "2"})},
       {"qos", 1}});
  add("event", "received",
      {{"name", "Received key"}, {"state_topic", topics.received()}, {"event_types", event_types}});
  // The state topic serves twice: can_send gives ON or OFF, and the whole JSON becomes the
  // entity's attributes.
  add("binary_sensor", "emitter",
      {{"name", "IR emitter"},
       {"state_topic", topics.state()},
       {"value_template", "{{ 'ON' if value_json.can_send else 'OFF' }}"},
       {"json_attributes_topic", topics.state()},
       {"entity_category", "diagnostic"}});
  return messages;
}

}  // namespace tvremote
