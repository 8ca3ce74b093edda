// The MQTT broker as `tvremote doctor` checks it: one connection made as the app makes its
// own, one message published under the node's topics.
#include <chrono>

#include "app/cli/doctor.hpp"
#include "app/cli/mqtt_options.hpp"
#include "app/data/data_dir.hpp"
#include "app/mqtt/mqtt_messages.hpp"
#include "app/mqtt/mqtt_probe.hpp"

namespace tvremote {
namespace {

// A broker that answers at all answers within this; the doctor must not hang on one that does not.
constexpr std::chrono::seconds kBrokerWait{3};

// Why the connection or the message failed, and the one thing that fixes it. A broker problem
// stops the MQTT door, not the remote.
Finding broker_problem(const MqttProbe& probe, const MqttLinkSettings& link,
                       const std::string& topic) {
  const std::string name = "MQTT broker " + broker_url(link.broker);
  const std::string who = link.username.empty() ? "without a user name" : "as " + link.username;
  switch (probe.outcome) {
    case MqttProbe::Outcome::Published:
      break;
    case MqttProbe::Outcome::Unreachable:
      return {Finding::Kind::Problem, name + " cannot be reached: " + probe.detail,
              "start the broker there, or correct the host and port in --mqtt or the [mqtt] "
              "table's url"};
    case MqttProbe::Outcome::TlsFailed:
      return {Finding::Kind::Problem, name + ": TLS verification failed (" + probe.detail + ")",
              "set mqtt.ca_file to the CA certificate that signed the broker's and name the "
              "broker by the host its certificate is made out to (a port without TLS wants "
              "mqtt://)"};
    case MqttProbe::Outcome::NotAuthorised:
      return {Finding::Kind::Problem,
              name + " does not let tvremote in " + who + ": " + probe.detail,
              "set mqtt.username and the password in mqtt.password_file (its one line) to an "
              "account the broker knows"};
    case MqttProbe::Outcome::Refused:
      return {Finding::Kind::Problem, name + " refuses the connection: " + probe.detail,
              "see the broker's log for why it refuses " + link.client_id};
    case MqttProbe::Outcome::PublishRefused:
      return {Finding::Kind::Problem,
              name + " did not take a message on " + topic + ": " + probe.detail,
              "let the user publish under " + topic.substr(0, topic.rfind('/')) +
                  "/# in the broker's access list, or set mqtt.base_topic to a prefix it may use"};
  }
  return {Finding::Kind::Ok,
          name + " lets tvremote in " + who + " and takes its message on " + topic,
          {}};
}

}  // namespace

Findings check_broker(const AppConfig& config) {
  if (!config.mqtt.broker) {
    return {
        {Finding::Kind::Ok, "MQTT: no broker (--mqtt or the [mqtt] table's url names one)", {}}};
  }
  const Expected<std::filesystem::path> dir = locate_data_dir(config.data_dir);
  const Expected<MqttDoorOptions> options =
      mqtt_options(config, dir ? *dir : std::filesystem::path(), "");
  // The app refuses to start with a password it may not trust.
  if (!options) {
    return {{Finding::Kind::Blocking, options.error(),
             "make it a file of yours that nobody else may read (chmod 600), or leave "
             "mqtt.password_file out"}};
  }
  MqttLinkSettings link = mqtt_link_settings(*options);
  // Its own client id and no will: the running app's connection and its availability stay as
  // they are.
  link.client_id += "-doctor";
  link.will_topic.clear();
  const std::string topic =
      MqttTopics(options->settings.base_topic, options->node_id).root() + "/doctor";
  const Expected<MqttProbe> probe = probe_broker(link, topic, "doctor", kBrokerWait);
  if (!probe) {
    return {{Finding::Kind::Blocking, probe.error(),
             "set mqtt.ca_file to a readable PEM file of the broker's CA, or leave it out to use "
             "the system's certificates"}};
  }
  return {broker_problem(*probe, link, topic)};
}

}  // namespace tvremote
