#pragma once

// The app's door on an MQTT broker (topics in mqtt_messages.hpp): commands from the broker go
// to the app through its gateway, as the page's sends do (haptic setting, emitter, failure
// toast, interstitial request), and what became of each is published; the node's
// availability, state and Home Assistant discovery are kept retained on the broker, and each
// signal the IR receiver hears is published.
//
// Commands are done one at a time, in order, on the door's own thread. What waits for its
// turn is bounded: beyond it commands are dropped, counted, and logged at most once a second.
// A command is never sent late: one that the broker kept from before (retained), or that
// waited here longer than a few seconds, is refused with an outcome that says so. The broker
// going away stops nothing but this door, which connects again on its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/mqtt/mqtt_link.hpp"
#include "app/mqtt/mqtt_messages.hpp"
#include "app/mqtt/mqtt_settings.hpp"
#include "gateway/app_gateway.hpp"
#include "platform/expected.hpp"
#include "platform/ir_signal.hpp"
#include "platform/log.hpp"

namespace tvremote {

struct MqttDoorOptions {
  // With its broker set.
  MqttSettings settings;
  std::string node_id;
  std::string password;
  // For Home Assistant's device page: the app's page without its token, when it listens
  // beyond this machine.
  std::optional<std::string> page_url;
  // Called once, on the connection's thread, when the broker first accepts the connection.
  std::function<void()> on_first_connection;
  // Called on the connection's thread whenever the link's state changes.
  std::function<void()> on_link_change;
};

// How the door's connection is made: the broker, TLS, the login, the client id
// ("tvremote-NODE") and the will that marks the node offline.
MqttLinkSettings mqtt_link_settings(const MqttDoorOptions& options);

class MqttDoor {
 public:
  // The gateway and the log must outlive the door. A broker that cannot be reached now is
  // tried again until stop().
  static Expected<std::unique_ptr<MqttDoor>> start(AppGateway& app, Log& log,
                                                   MqttDoorOptions options);
  ~MqttDoor();  // stop()
  MqttDoor(const MqttDoor&) = delete;
  MqttDoor& operator=(const MqttDoor&) = delete;

  // Lets go of a held key, publishes "offline" and closes the connection. Idempotent.
  void stop();

  // Any thread: a signal the IR receiver heard, to be published.
  void heard(IrSignal signal);
  // Any thread.
  MqttStatus status() const;
  // The status as the page shows it: {"link","broker","node","commands","dropped"}.
  std::string status_json() const;

  class Impl;

 private:
  explicit MqttDoor(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tvremote
