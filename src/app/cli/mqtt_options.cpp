/*
 * Gathers what the MQTT door needs from the configuration, the data directory and the page's
 * address. A password file that is named but missing or unreadable is an error, so the door never
 * gets an empty password in its place.
 */
#include "app/cli/mqtt_options.hpp"

#include <unistd.h>

#include <optional>
#include <utility>

#include "app/data/private_file.hpp"
#include "web/phone_addresses.hpp"

namespace tvremote {

Expected<MqttDoorOptions> mqtt_options(const AppConfig& config,
                                       const std::filesystem::path& data_dir,
                                       const std::string& page_address) {
  MqttDoorOptions options;
  options.settings = config.mqtt;
  if (config.mqtt.node_id.empty()) {
    // Zeroed and filled to one byte less than its size, so a name cut short still ends in a null.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    options.node_id = default_node_id(host, std::filesystem::absolute(data_dir));
  } else {
    options.node_id = config.mqtt.node_id;
  }
  if (config.mqtt.password_file) {
    const Expected<std::optional<std::string>> read = read_private_file(*config.mqtt.password_file);
    if (!read) return Error{"mqtt.password_file: " + read.error()};
    const std::optional<std::string>& password = *read;
    if (!password) {
      return Error{"mqtt.password_file: " + config.mqtt.password_file->string() + " is missing"};
    }
    // Editors end a file with a newline: "abc\r\n" becomes "abc", while spaces stay.
    std::string text = *password;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    options.password = std::move(text);
  }
  if (reaches_beyond_loopback(config.listen)) options.page_url = page_address;
  return options;
}

}  // namespace tvremote
