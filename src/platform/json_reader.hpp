#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "platform/expected.hpp"

namespace tvremote {

// String members of one JSON object, by member name.
using JsonStringMembers = std::map<std::string, std::string, std::less<>>;

// Reads JSON text that holds one object. Thread-agnostic and stateless.
class JsonReader {
 public:
  virtual ~JsonReader() = default;
  // The members among `names` that the object has, found by exact, case-sensitive name;
  // other members are ignored. Fails, naming the problem, when the text is not well-formed
  // JSON (with the byte where it goes wrong), is not an object, or has one of `names` with a
  // value that is not a string.
  virtual Expected<JsonStringMembers> read_string_members(
      std::string_view text, std::span<const std::string_view> names) = 0;
};

// One string field of a record and the JSON member it is read from.
template <class Record>
struct JsonMember {
  std::string_view name;
  std::string Record::*field;
};

// Reads a record from a JSON object: each listed member that the text has replaces its
// field; a missing member keeps the field's value in `record` (its defaults). On failure
// nothing is read.
//
//   constexpr std::array kAdUnitsMembers{JsonMember<AdUnits>{"AppID", &AdUnits::AppID}, …};
//   Expected<AdUnits> units = read_json_record(reader, body, kAdUnitsMembers);
template <class Record, std::size_t N>
Expected<Record> read_json_record(JsonReader& reader, std::string_view text,
                                  const std::array<JsonMember<Record>, N>& members,
                                  Record record = {}) {
  std::array<std::string_view, N> names;
  for (std::size_t i = 0; i < N; ++i) names[i] = members[i].name;
  TRY_VALUE(found, reader.read_string_members(text, names));
  for (const JsonMember<Record>& member : members) {
    const auto value = found.find(member.name);
    if (value != found.end()) record.*member.field = value->second;
  }
  return record;
}

}  // namespace tvremote
