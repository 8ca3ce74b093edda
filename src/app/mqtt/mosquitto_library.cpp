/*
 * Opens libmosquitto at run time and fills a table of function pointers from it, which the MQTT
 * code calls in place of linked functions. The table is handed out only after the symbols are
 * found and the library's own initialisation succeeds; otherwise the caller gets the error.
 */
#include "app/mqtt/mosquitto_library.hpp"

#include "platform/shared_library.hpp"

namespace tvremote {
namespace {

Expected<const MosquittoLibrary*> load() {
  TRY_VALUE(library, SharedLibrary::open("libmosquitto.so.1"));
  // Static because callers keep the returned pointer: the table has to outlive this call.
  static MosquittoLibrary mosquitto{};
  library.find("mosquitto_new", mosquitto.new_client);
  library.find("mosquitto_destroy", mosquitto.destroy);
  library.find("mosquitto_int_option", mosquitto.int_option);
  library.find("mosquitto_threaded_set", mosquitto.threaded_set);
  library.find("mosquitto_will_set_v5", mosquitto.will_set_v5);
  library.find("mosquitto_username_pw_set", mosquitto.username_pw_set);
  library.find("mosquitto_tls_set", mosquitto.tls_set);
  library.find("mosquitto_user_data_set", mosquitto.user_data_set);
  library.find("mosquitto_connect_v5_callback_set", mosquitto.connect_v5_callback_set);
  library.find("mosquitto_message_v5_callback_set", mosquitto.message_v5_callback_set);
  library.find("mosquitto_publish_v5_callback_set", mosquitto.publish_v5_callback_set);
  library.find("mosquitto_connect_async", mosquitto.connect_async);
  library.find("mosquitto_reconnect_async", mosquitto.reconnect_async);
  library.find("mosquitto_loop", mosquitto.loop);
  library.find("mosquitto_publish_v5", mosquitto.publish_v5);
  library.find("mosquitto_subscribe_v5", mosquitto.subscribe_v5);
  library.find("mosquitto_disconnect_v5", mosquitto.disconnect_v5);
  library.find("mosquitto_strerror", mosquitto.strerror);
  library.find("mosquitto_reason_string", mosquitto.reason_string);
  // Kept out of the table, since it is called just once, below.
  decltype(&mosquitto_lib_init) lib_init = nullptr;
  library.find("mosquitto_lib_init", lib_init);
  // Has to come before the call of lib_init, which is itself one of the pointers looked up above.
  TRY(library.all_found());
  if (lib_init() != MOSQ_ERR_SUCCESS) return Error{"libmosquitto failed to initialise"};
  return &mosquitto;
}

}  // namespace

const Expected<const MosquittoLibrary*>& load_mosquitto() {
  return loaded_once<const MosquittoLibrary*, load>();
}

}  // namespace tvremote
