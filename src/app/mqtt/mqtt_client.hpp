#pragma once

// A libmosquitto client set up as each of the app's connections is: MQTT 5, a clean session,
// the user name and password, TLS against the CA file or the system's certificates, and the
// last will when there is one.

#include <memory>

#include "app/mqtt/mqtt_link.hpp"
#include "platform/expected.hpp"

struct mosquitto;

namespace tvremote {

inline constexpr int kMqttQos = 1;

struct MosquittoClientDeleter {
  void operator()(mosquitto* client) const;
};
using MosquittoClient = std::unique_ptr<mosquitto, MosquittoClientDeleter>;

// No will when `settings.will_topic` is empty. Refuses settings the library refuses (a CA file
// it cannot read). Nothing connects yet.
Expected<MosquittoClient> make_mosquitto_client(const MqttLinkSettings& settings);

}  // namespace tvremote
