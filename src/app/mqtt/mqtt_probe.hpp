#pragma once

// One try at a broker, as `tvremote doctor` makes it: connect, publish one message, leave;
// bounded in time, and never retried.

#include <chrono>
#include <string>
#include <string_view>

#include "app/mqtt/mqtt_link.hpp"
#include "platform/expected.hpp"

namespace tvremote {

struct MqttProbe {
  enum class Outcome {
    Published,
    Unreachable,     // no connection to the host and port, or no answer in time
    TlsFailed,       // the broker's certificate or the TLS handshake
    NotAuthorised,   // the user name or password
    Refused,         // the connection, for another reason
    PublishRefused,  // connected, but the message was not taken
  };
  Outcome outcome = Outcome::Published;
  std::string detail;  // the library's or the broker's reason
};

// Connects with `settings` (the link's own, a will only when will_topic is set), publishes
// `payload` to `topic` (QoS 1, not retained), waits for the broker to take it and disconnects,
// all within `budget`. An error: settings the library refuses (a CA file it cannot read).
Expected<MqttProbe> probe_broker(const MqttLinkSettings& settings, const std::string& topic,
                                 std::string_view payload, std::chrono::milliseconds budget);

}  // namespace tvremote
