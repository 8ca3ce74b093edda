#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/expected.hpp"

namespace tvremote {

// Reads an environment variable; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// Where the app keeps its data: `chosen` (from --data-dir or the configuration) when given,
// else $XDG_DATA_HOME/tvremote, else $HOME/.local/share/tvremote. A relative XDG_DATA_HOME is
// ignored, as the XDG rules say. Fails when neither variable gives a place.
Expected<std::filesystem::path> locate_data_dir(const std::optional<std::filesystem::path>& chosen,
                                                const EnvironmentLookup& environment = ::getenv);

// The same, and makes sure the directory exists: every missing part is created with mode 0700
// (the data is the user's alone); an existing directory is left as it is. Fails, naming the
// directory, when something that is not a directory is in the way or it cannot be created, and
// when it is not this user's alone (see check_own_data_dir).
Expected<std::filesystem::path> prepare_data_dir(const std::optional<std::filesystem::path>& chosen,
                                                 const EnvironmentLookup& environment = ::getenv);

// Done when `dir` is this user's own; else why it is not safe as a data directory: it belongs
// to another user, or others may write to it (group or other write bits).
Expected<void> check_own_data_dir(const std::filesystem::path& dir);

// The key-value store's file in a data directory.
std::filesystem::path store_file(const std::filesystem::path& data_dir);

}  // namespace tvremote
