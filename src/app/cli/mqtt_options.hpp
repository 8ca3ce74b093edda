#pragma once

#include <filesystem>
#include <string>

#include "app/config/config.hpp"
#include "app/mqtt/mqtt_door.hpp"
#include "platform/expected.hpp"

namespace tvremote {

// The MQTT door's settings as the run settles them: the node's id, the password from its file
// (refused when others may read it) and, when the page is reachable from other machines, its
// address for Home Assistant (without the token: the broker is no place for it).
Expected<MqttDoorOptions> mqtt_options(const AppConfig& config,
                                       const std::filesystem::path& data_dir,
                                       const std::string& page_address);

}  // namespace tvremote
