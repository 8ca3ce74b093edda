#pragma once

#include <mosquitto.h>

#include "platform/expected.hpp"

namespace tvremote {

// libmosquitto's entry points, looked up when the first client is made: linked, the library
// and the TLS libraries it needs would be mapped at every start, MQTT or not.
struct MosquittoLibrary {
  decltype(&mosquitto_new) new_client;
  decltype(&mosquitto_destroy) destroy;
  decltype(&mosquitto_int_option) int_option;
  decltype(&mosquitto_threaded_set) threaded_set;
  decltype(&mosquitto_will_set_v5) will_set_v5;
  decltype(&mosquitto_username_pw_set) username_pw_set;
  decltype(&mosquitto_tls_set) tls_set;
  decltype(&mosquitto_user_data_set) user_data_set;
  decltype(&mosquitto_connect_v5_callback_set) connect_v5_callback_set;
  decltype(&mosquitto_message_v5_callback_set) message_v5_callback_set;
  decltype(&mosquitto_publish_v5_callback_set) publish_v5_callback_set;
  decltype(&mosquitto_connect_async) connect_async;
  decltype(&mosquitto_reconnect_async) reconnect_async;
  decltype(&mosquitto_loop) loop;
  decltype(&mosquitto_publish_v5) publish_v5;
  decltype(&mosquitto_subscribe_v5) subscribe_v5;
  decltype(&mosquitto_disconnect_v5) disconnect_v5;
  decltype(&mosquitto_strerror) strerror;
  decltype(&mosquitto_reason_string) reason_string;
};

// The library, loaded and set up (mosquitto_lib_init) once per process by whichever thread asks
// first; later calls return the same. The error names what is missing.
const Expected<const MosquittoLibrary*>& load_mosquitto();

// The library once a client exists: making one loaded it.
inline const MosquittoLibrary& loaded_mosquitto() {
  return **load_mosquitto();
}

}  // namespace tvremote
