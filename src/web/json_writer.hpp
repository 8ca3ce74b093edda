#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tvremote {

// Writes JSON straight into one string: snapshots and their changes are made at every change of
// the screen, and building a JSON value of every object first would cost more than all the rest
// of a tap.
class JsonWriter {
 public:
  std::string text;

  void raw(std::string_view part) { text += part; }
  void key(std::string_view name) {
    text += '"';
    text += name;
    text += "\":";
  }
  void string(std::string_view value);
  void optional_string(const std::optional<std::string>& value) {
    if (value) {
      string(*value);
    } else {
      text += "null";
    }
  }
  void boolean(bool value) { text += value ? "true" : "false"; }
  void count(std::uint64_t value) { text += std::to_string(value); }
  // Numbers with a fraction are written as the JSON library writes them.
  void fraction(float value);
};

// JSON text that never throws on bad UTF-8 in a label: such bytes become U+FFFD.
std::string dump_json(const nlohmann::ordered_json& value);

}  // namespace tvremote
