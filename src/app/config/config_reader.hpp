#pragma once

#include <toml++/toml.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/expected.hpp"

namespace tvremote {

// A field of the configuration that one key sets.
using ConfigSlot = std::variant<std::string*, bool*, int*, float*>;

// Reads the values of one configuration file; every error names the file and the key.
class ConfigReader {
 public:
  explicit ConfigReader(const std::filesystem::path& source) : source_(source) {}

  Error fail(std::string_view key, std::string_view problem) const;

  Expected<std::string> string_value(std::string_view key, const toml::node& node) const;
  // Written without "~/" or relative to the config file, as a person would write it.
  Expected<std::filesystem::path> path_value(std::string_view key, const toml::node& node) const;
  Expected<int> int_value(std::string_view key, const toml::node& node) const;
  Expected<float> float_value(std::string_view key, const toml::node& node) const;
  Expected<double> double_value(std::string_view key, const toml::node& node) const;
  Expected<bool> bool_value(std::string_view key, const toml::node& node) const;
  // The node as a table, or an error asking for [key].
  Expected<const toml::table*> table_value(std::string_view key, const toml::node& node) const;
  // The node read as the slot's type, into the slot; a bad value leaves the slot as it was.
  Expected<void> read_into(std::string_view key, const toml::node& node, ConfigSlot slot) const;

 private:
  std::filesystem::path source_;
};

// The key "section.name" as messages name it.
inline std::string dotted(std::string_view section, std::string_view name) {
  return std::string(section) + "." + std::string(name);
}

}  // namespace tvremote
