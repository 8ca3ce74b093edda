/*
 * Turns parsed TOML nodes into checked C++ values, or into an error built by fail. The typed
 * readers test the node's type first and then, where the target is narrower, its range. Some build
 * on others: path_value on string_value, float_value on double_value. read_into chooses among them
 * by the pointer type its slot holds. The one piece of state is the config file's path, which goes
 * into messages and is the base for relative paths.
 */
#include "app/config/config_reader.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <utility>

namespace tvremote {

// Builds the error but does not raise it, so the caller has to return it.
Error ConfigReader::fail(std::string_view key, std::string_view problem) const {
  return Error{"config " + source_.string() + ": key \"" + std::string(key) +
               "\": " + std::string(problem)};
}

Expected<std::string> ConfigReader::string_value(std::string_view key,
                                                 const toml::node& node) const {
  if (const auto* text = node.as_string()) return text->get();
  return fail(key, "must be a string, in quotes");
}

Expected<std::filesystem::path> ConfigReader::path_value(std::string_view key,
                                                         const toml::node& node) const {
  TRY_VALUE(text, string_value(key, node));
  // Tested before the join below, where an empty path would turn into the config file's own
  // directory.
  if (text.empty()) return fail(key, "must not be empty");
  std::filesystem::path path(text);
  // A lone "~" or "~name/x" does not match and is treated as an ordinary relative path.
  if (text.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return fail(key, "starts with ~/ but HOME is not set");
    path = std::filesystem::path(home) / text.substr(2);
  }
  // With the config at /etc/tv/app.toml, "../ca.pem" becomes /etc/ca.pem. The normalising works on
  // the text alone: the file need not exist and symbolic links are not followed.
  if (path.is_relative()) path = source_.parent_path() / path;
  return path.lexically_normal();
}

Expected<int> ConfigReader::int_value(std::string_view key, const toml::node& node) const {
  const auto* number = node.as_integer();
  if (number == nullptr) return fail(key, "must be a whole number");
  const std::int64_t value = number->get();
  // Compared in 64 bits before the cast, so 2147483648 is refused instead of changing value.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return fail(key, "out of the range of a 32-bit integer");
  }
  return static_cast<int>(value);
}

Expected<double> ConfigReader::double_value(std::string_view key, const toml::node& node) const {
  double value = 0;
  // Whole numbers count too, so `fill = 1` reads as 1.0.
  if (const auto* whole = node.as_integer()) {
    value = static_cast<double>(whole->get());
  } else if (const auto* real = node.as_floating_point()) {
    value = real->get();
  } else {
    return fail(key, "must be a number");
  }
  // TOML can write inf and nan. A nan would pass a caller's test such as `x < 0 || x > 1`, since
  // both comparisons are false.
  if (!std::isfinite(value)) return fail(key, "must be a finite number");
  return value;
}

Expected<float> ConfigReader::float_value(std::string_view key, const toml::node& node) const {
  TRY_VALUE(value, double_value(key, node));
  // 1e39 is finite as a double but beyond the largest float, about 3.4e38, so it must be caught
  // before narrowing.
  if (std::abs(value) > std::numeric_limits<float>::max()) {
    return fail(key, "must be a finite number");
  }
  return static_cast<float>(value);
}

Expected<bool> ConfigReader::bool_value(std::string_view key, const toml::node& node) const {
  if (const auto* flag = node.as_boolean()) return flag->get();
  return fail(key, "must be true or false");
}

Expected<const toml::table*> ConfigReader::table_value(std::string_view key,
                                                       const toml::node& node) const {
  // The pointer refers into the parsed document and is valid only while that lives.
  if (const toml::table* table = node.as_table()) return table;
  return fail(key, "must be a table ([" + std::string(key) + "])");
}

namespace {

// The last branch serves float, the one ConfigSlot type left over; a new slot type needs its own
// branch here.
template <class Value>
Expected<Value> read_as(const ConfigReader& reader, std::string_view key, const toml::node& node) {
  if constexpr (std::is_same_v<Value, std::string>) {
    return reader.string_value(key, node);
  } else if constexpr (std::is_same_v<Value, bool>) {
    return reader.bool_value(key, node);
  } else if constexpr (std::is_same_v<Value, int>) {
    return reader.int_value(key, node);
  } else {
    return reader.float_value(key, node);
  }
}

}  // namespace

Expected<void> ConfigReader::read_into(std::string_view key, const toml::node& node,
                                       ConfigSlot slot) const {
  // A bool* slot gives Value = bool and so bool_value. The pointer in the slot must not be null.
  return std::visit(
      [&](auto* field) -> Expected<void> {
        TRY_VALUE(value, read_as<std::remove_pointer_t<decltype(field)>>(*this, key, node));
        *field = std::move(value);
        return {};
      },
      slot);
}

}  // namespace tvremote
