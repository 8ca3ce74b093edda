/*
 * Parses the whole text into a document first, then copies out the requested members, turning the
 * parser's exceptions into error values.
 */
#include "runtime/os/nlohmann_json_reader.hpp"

#include <nlohmann/json.hpp>

namespace tvremote {

Expected<JsonStringMembers> NlohmannJsonReader::read_string_members(
    std::string_view text, std::span<const std::string_view> names) {
  nlohmann::json document;
  try {
    // parse_error derives from the library's general exception, so its handler must stay first or
    // the byte position would be lost.
    document = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& error) {
    return Error{"malformed JSON at byte " + std::to_string(error.byte) + ": " + error.what()};
  } catch (const nlohmann::json::exception& error) {
    // Well-formed, yet not readable: a number beyond the range of a double.
    return Error{std::string("unreadable JSON: ") + error.what()};
  }
  if (!document.is_object())
    return Error{std::string("expected a JSON object, got ") + document.type_name()};

  JsonStringMembers found;
  // An absent name is simply left out of the result, while a present member of another type, null
  // included, fails the whole call and discards what was found.
  for (std::string_view name : names) {
    const auto member = document.find(std::string(name));
    if (member == document.end()) continue;
    if (!member->is_string())
      return Error{"JSON member \"" + std::string(name) + "\": expected a string, got " +
                   member->type_name()};
    found.emplace(name, member->get<std::string>());
  }
  return found;
}

}  // namespace tvremote
