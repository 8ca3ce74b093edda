#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/config/config.hpp"
#include "platform/expected.hpp"

namespace tvremote {

// The app's settings as one start gets them: the configuration file's values (none: every key
// at its default), then the command line's over them. An error names the option or the key.
Expected<AppConfig> settle_config(const std::optional<std::filesystem::path>& config_file,
                                  const std::optional<std::filesystem::path>& data_dir,
                                  const std::optional<std::string>& listen,
                                  const std::optional<std::string>& ir,
                                  const std::optional<std::string>& scene,
                                  const std::optional<std::string>& mqtt = std::nullopt);

}  // namespace tvremote
