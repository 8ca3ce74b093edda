#pragma once

// Home Assistant's MQTT discovery for one node: retained config messages under the discovery
// prefix that make the node a device with a button for each key of the remote screen, a
// select for the model, an event entity for what the IR receiver hears and a binary sensor
// for the emitter, each tied to the node's availability. Pure.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/mqtt/mqtt_messages.hpp"

namespace tvremote {

// The event type of a received signal that is none of the remote's keys.
inline constexpr std::string_view kOtherEventType = "other";

// One key of the remote screen: its button's name, its caption and the catalogue key it sends.
struct RemoteButton {
  std::string_view name;
  std::string_view caption;
  std::string_view key;
};

// The remote screen's keys in its order, from its own table.
const std::vector<RemoteButton>& remote_buttons();
bool is_remote_key(std::string_view key);

struct DiscoveryDevice {
  std::string node_id;
  std::string version;
  // The page, without its token, when it listens beyond this machine.
  std::optional<std::string> page_url;
};

struct RetainedMessage {
  std::string topic;
  std::string payload;
};

std::vector<RetainedMessage> discovery_messages(const MqttTopics& topics, std::string_view prefix,
                                                const DiscoveryDevice& device);

}  // namespace tvremote
