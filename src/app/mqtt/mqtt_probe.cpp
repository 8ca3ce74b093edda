/*
 * Tries a broker once: connects, publishes one message, waits for its acknowledgement and says how
 * far it got. It all happens on the caller's thread, which turns the library's loop itself; the
 * callbacks run inside those turns and leave the broker's answers in Answers, so no lock is
 * needed. A single deadline covers both waits, and there is no second try.
 */
#include "app/mqtt/mqtt_probe.hpp"

#include <mqtt_protocol.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "app/mqtt/mosquitto_library.hpp"
#include "app/mqtt/mqtt_client.hpp"

namespace tvremote {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeepAliveSeconds = 10;

// The broker's answers, as the library's callbacks hand them over.
struct Answers {
  // Empty until the broker answers, which keeps "no answer yet" apart from code 0, success.
  std::optional<int> connack;
  std::optional<int> puback;
};

void on_connack(mosquitto*, void* answers, int rc, int, const mosquitto_property*) {
  static_cast<Answers*>(answers)->connack = rc;
}
void on_puback(mosquitto*, void* answers, int, int reason, const mosquitto_property*) {
  static_cast<Answers*>(answers)->puback = reason;
}

// The library's reason; its errno may be gone by the time a failed connection is seen.
std::string library_error(int rc) {
  // For a system error the text comes from errno, so this must be called before anything else can
  // change it.
  if (rc != MOSQ_ERR_ERRNO) return loaded_mosquitto().strerror(rc);
  return errno != 0 ? std::strerror(errno) : "the connection failed";
}

// Turns the client's loop until `done` or the deadline; the loop's last result.
template <typename Done>
int loop_until(mosquitto* client, Clock::time_point deadline, Done done) {
  int rc = MOSQ_ERR_SUCCESS;
  while (rc == MOSQ_ERR_SUCCESS && !done() && Clock::now() < deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Turns last 1 to 100 ms: with 250 ms left it waits up to 100, and with less than one left it
    // still waits 1 rather than 0. Short turns let `done` and the deadline be looked at often.
    rc = loaded_mosquitto().loop(client, static_cast<int>(std::clamp<long long>(left, 1, 100)), 1);
  }
  return rc;
}

MqttProbe connect_and_publish(mosquitto* client, Answers& answers, const MqttLinkSettings& settings,
                              const std::string& topic, std::string_view payload,
                              Clock::time_point deadline) {
  using Outcome = MqttProbe::Outcome;
  // A handshake on loopback may end inside the connect already: a TLS failure is one wherever
  // it comes.
  const auto failed = [](int rc) {
    return MqttProbe{rc == MOSQ_ERR_TLS ? Outcome::TlsFailed : Outcome::Unreachable,
                     library_error(rc)};
  };
  int rc = loaded_mosquitto().connect_async(client, settings.broker.host.c_str(),
                                            settings.broker.port, kKeepAliveSeconds);
  if (rc != MOSQ_ERR_SUCCESS) return failed(rc);
  rc = loop_until(client, deadline, [&answers] { return answers.connack.has_value(); });
  // The broker's answer is looked at before the loop's result, because a refusal can arrive in the
  // very turn that fails; its reason says more than the library's error.
  if (!answers.connack) {
    if (rc != MOSQ_ERR_SUCCESS) return failed(rc);
    return {Outcome::Unreachable, "no answer in time"};
  }
  if (*answers.connack == MQTT_RC_NOT_AUTHORIZED ||
      *answers.connack == MQTT_RC_BAD_USERNAME_OR_PASSWORD)
    return {Outcome::NotAuthorised, loaded_mosquitto().reason_string(*answers.connack)};
  if (*answers.connack != MQTT_RC_SUCCESS)
    return {Outcome::Refused, loaded_mosquitto().reason_string(*answers.connack)};
  // Sent only after the broker has accepted the connection, and not retained, so the broker keeps
  // no trace of the trial for later subscribers.
  rc = loaded_mosquitto().publish_v5(client, nullptr, topic.c_str(),
                                     static_cast<int>(payload.size()), payload.data(), kMqttQos,
                                     false, nullptr);
  if (rc != MOSQ_ERR_SUCCESS) return {Outcome::PublishRefused, library_error(rc)};
  rc = loop_until(client, deadline, [&answers] { return answers.puback.has_value(); });
  if (!answers.puback)
    return {Outcome::PublishRefused,
            rc == MOSQ_ERR_SUCCESS ? "no acknowledgement in time" : library_error(rc)};
  // In MQTT 5, reason codes from 128 up are failures. Lower ones, such as 16 for no matching
  // subscribers, mean the broker took the message.
  if (*answers.puback >= MQTT_RC_UNSPECIFIED)
    return {Outcome::PublishRefused, loaded_mosquitto().reason_string(*answers.puback)};
  return {Outcome::Published, {}};
}

}  // namespace

Expected<MqttProbe> probe_broker(const MqttLinkSettings& settings, const std::string& topic,
                                 std::string_view payload, std::chrono::milliseconds budget) {
  // Set before the client is made, so that this counts too. Of a 5 s budget, an answer to the
  // connection after 3 s leaves 2 s for the acknowledgement.
  const Clock::time_point deadline = Clock::now() + budget;
  TRY_VALUE(client, make_mosquitto_client(settings));
  Answers answers;
  // The client keeps this pointer, so `answers` must live through every later turn of the loop.
  loaded_mosquitto().user_data_set(client.get(), &answers);
  loaded_mosquitto().connect_v5_callback_set(client.get(), &on_connack);
  loaded_mosquitto().publish_v5_callback_set(client.get(), &on_puback);
  MqttProbe probe = connect_and_publish(client.get(), answers, settings, topic, payload, deadline);
  // Also done when the publish failed, as the connection is still the probe's to close. A normal
  // disconnection keeps the broker from publishing a will. The results are ignored: the verdict is
  // already settled.
  if (answers.connack == MQTT_RC_SUCCESS) {
    loaded_mosquitto().disconnect_v5(client.get(), MQTT_RC_NORMAL_DISCONNECTION, nullptr);
    loaded_mosquitto().loop(client.get(), 50, 1);
  }
  return probe;
}

}  // namespace tvremote
