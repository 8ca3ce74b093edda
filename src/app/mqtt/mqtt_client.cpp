#include "app/mqtt/mqtt_client.hpp"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace tvremote {
namespace {

// Where Debian keeps the system's CA certificates, hashed as the TLS library looks them up.
constexpr const char* kSystemCertificates = "/etc/ssl/certs";

std::once_flag library_ready;

}  // namespace

void MosquittoClientDeleter::operator()(mosquitto* client) const {
  mosquitto_destroy(client);
}

Expected<MosquittoClient> make_mosquitto_client(const MqttLinkSettings& settings) {
  std::call_once(library_ready, [] { mosquitto_lib_init(); });
  MosquittoClient client(mosquitto_new(settings.client_id.c_str(), true, nullptr));
  if (!client) return Error{"MQTT: cannot make a client: " + std::string(std::strerror(errno))};
  mosquitto_int_option(client.get(), MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  mosquitto_threaded_set(client.get(), true);
  if (!settings.will_topic.empty() &&
      mosquitto_will_set_v5(
          client.get(), settings.will_topic.c_str(), static_cast<int>(settings.will_payload.size()),
          settings.will_payload.data(), kMqttQos, true, nullptr) != MOSQ_ERR_SUCCESS)
    return Error{"MQTT: the last will is refused"};
  if (!settings.username.empty() &&
      mosquitto_username_pw_set(client.get(), settings.username.c_str(),
                                settings.password.empty() ? nullptr : settings.password.c_str()) !=
          MOSQ_ERR_SUCCESS)
    return Error{"MQTT: the user name is refused"};
  if (settings.broker.tls) {
    const int rc = settings.ca_file ? mosquitto_tls_set(client.get(), settings.ca_file->c_str(),
                                                        nullptr, nullptr, nullptr, nullptr)
                                    : mosquitto_tls_set(client.get(), nullptr, kSystemCertificates,
                                                        nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
      return Error{"MQTT: ca_file " + (settings.ca_file ? settings.ca_file->string() : "") + ": " +
                   mosquitto_strerror(rc)};
  }
  return client;
}

}  // namespace tvremote
