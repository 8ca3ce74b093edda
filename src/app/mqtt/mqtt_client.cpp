#include "app/mqtt/mqtt_client.hpp"

#include <mqtt_protocol.h>

#include <cerrno>
#include <cstring>

#include "app/mqtt/mosquitto_library.hpp"

namespace tvremote {
namespace {

// Where Debian keeps the system's CA certificates, hashed as the TLS library looks them up.
constexpr const char* kSystemCertificates = "/etc/ssl/certs";

}  // namespace

void MosquittoClientDeleter::operator()(mosquitto* client) const {
  loaded_mosquitto().destroy(client);
}

Expected<MosquittoClient> make_mosquitto_client(const MqttLinkSettings& settings) {
  TRY_VALUE(library, load_mosquitto());
  const MosquittoLibrary& mosquitto = *library;
  MosquittoClient client(mosquitto.new_client(settings.client_id.c_str(), true, nullptr));
  if (!client) return Error{"MQTT: cannot make a client: " + std::string(std::strerror(errno))};
  mosquitto.int_option(client.get(), MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  // A command's acknowledgement and its outcome are small packets written one after the other:
  // held back for the broker's delayed ACK, the second would wait some 40 ms.
  mosquitto.int_option(client.get(), MOSQ_OPT_TCP_NODELAY, 1);
  mosquitto.threaded_set(client.get(), true);
  if (!settings.will_topic.empty() &&
      mosquitto.will_set_v5(
          client.get(), settings.will_topic.c_str(), static_cast<int>(settings.will_payload.size()),
          settings.will_payload.data(), kMqttQos, true, nullptr) != MOSQ_ERR_SUCCESS)
    return Error{"MQTT: the last will is refused"};
  if (!settings.username.empty() &&
      mosquitto.username_pw_set(client.get(), settings.username.c_str(),
                                settings.password.empty() ? nullptr : settings.password.c_str()) !=
          MOSQ_ERR_SUCCESS)
    return Error{"MQTT: the user name is refused"};
  if (settings.broker.tls) {
    const int rc = settings.ca_file ? mosquitto.tls_set(client.get(), settings.ca_file->c_str(),
                                                        nullptr, nullptr, nullptr, nullptr)
                                    : mosquitto.tls_set(client.get(), nullptr, kSystemCertificates,
                                                        nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
      return Error{"MQTT: ca_file " + (settings.ca_file ? settings.ca_file->string() : "") + ": " +
                   mosquitto.strerror(rc)};
  }
  return client;
}

}  // namespace tvremote
