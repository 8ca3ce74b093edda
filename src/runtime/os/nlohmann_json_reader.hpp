#pragma once

#include "platform/json_reader.hpp"

namespace tvremote {

// The JSON reader on nlohmann/json. Strict JSON: no comments, no trailing commas, UTF-8 only.
class NlohmannJsonReader : public JsonReader {
 public:
  Expected<JsonStringMembers> read_string_members(std::string_view text,
                                                  std::span<const std::string_view> names) override;
};

}  // namespace tvremote
