#pragma once

// One connection to an MQTT broker (MQTT 5, a clean session each time, TLS for mqtts), kept up
// by a thread of its own: when the broker goes away or refuses, it tries again, waiting twice
// as long each time up to half a minute, and never gives up while the app runs. The library's
// own loop thread is not used because it ends for good after a DNS failure, a TLS error or a
// refused login, and after a first connection that failed.
//
// Callbacks run on the link's thread: they must be short and never wait for the app.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/mqtt/mqtt_settings.hpp"
#include "platform/expected.hpp"
#include "platform/log.hpp"

namespace tvremote {

struct MqttLinkSettings {
  MqttBroker broker;
  std::optional<std::filesystem::path> ca_file;
  std::string username;
  std::string password;
  std::string client_id;
  // Published retained with `will_payload` by the broker when the connection breaks, and by
  // the link itself when it closes.
  std::string will_topic;
  std::string will_payload;
};

struct MqttMessage {
  std::string topic;
  // At most `kept_bytes` of the payload; `size` says how long it was.
  std::string payload;
  std::size_t size = 0;
  bool retained = false;  // held by the broker from before: not a fresh message
};

struct MqttLinkCallbacks {
  // After each connection the broker accepted: subscribe and announce from here.
  std::function<void()> on_connected;
  // Once per connection lost or refused, with the reason.
  std::function<void(const std::string& why)> on_lost;
  std::function<void(MqttMessage message)> on_message;
  std::size_t kept_bytes = 4096;
};

class MqttLink {
 public:
  // Refuses settings the library refuses (a CA file it cannot read). Nothing connects yet.
  static Expected<std::unique_ptr<MqttLink>> make(const MqttLinkSettings& settings,
                                                  MqttLinkCallbacks callbacks, Log& log);
  ~MqttLink();  // stop()
  MqttLink(const MqttLink&) = delete;
  MqttLink& operator=(const MqttLink&) = delete;

  // Starts the thread, which connects; a broker that cannot be reached now is tried again
  // later. Once only.
  void connect();
  // Publishes the will payload, closes the connection and ends the thread. Idempotent.
  void stop();

  // Any thread. At-least-once delivery: a message published while the broker is away goes out
  // once it is back, up to a bound of messages not yet acknowledged; false when it is dropped.
  bool publish(const std::string& topic, std::string_view payload, bool retain);
  // On the link's thread (from on_connected). At-least-once delivery of each command.
  void subscribe(const std::string& topic);

  class Impl;

 private:
  explicit MqttLink(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tvremote
