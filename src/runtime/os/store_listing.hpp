#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "platform/expected.hpp"

namespace tvremote {

struct StoredEntry {
  std::string key;
  std::variant<std::int32_t, std::string> value;

  bool operator==(const StoredEntry&) const = default;
};

// Every key of the store file and its value, sorted by key (byte order). The file is opened
// for reading only, so this works while an app runs on it and never changes it. Fails, naming
// the file, when it is missing, is not this app's store (another program's, or one with more
// than the app's one table: a view, a trigger), cannot be read, or takes more than 10 s.
Expected<std::vector<StoredEntry>> list_store(const std::filesystem::path& file);

}  // namespace tvremote
