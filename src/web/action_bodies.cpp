#include "web/action_bodies.hpp"

#include <charconv>
#include <nlohmann/json.hpp>

namespace tvremote {
namespace {

Expected<nlohmann::json> parse_object(std::string_view body) {
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return Error{"the body is not valid JSON"};
  if (!parsed.is_object()) return Error{"the body must be a JSON object"};
  return parsed;
}

// The one member `name` of `object`, which must have no other member.
Expected<nlohmann::json> only_member(const nlohmann::json& object, const std::string& name) {
  for (const auto& [key, value] : object.items()) {
    if (key != name)
      return Error{"unknown member \"" + key + "\" (expected only \"" + name + "\")"};
  }
  const auto found = object.find(name);
  if (found == object.end()) return Error{"missing member \"" + name + "\""};
  return *found;
}

}  // namespace

Expected<std::string> parse_click_body(std::string_view body) {
  const Expected<nlohmann::json> object = parse_object(body);
  if (!object) return Error{object.error()};
  const Expected<nlohmann::json> name = only_member(*object, "object");
  if (!name) return Error{name.error()};
  if (!name->is_string() || name->get_ref<const std::string&>().empty()) {
    return Error{"\"object\" must be the name of a scene object, as a non-empty string"};
  }
  return name->get<std::string>();
}

Expected<bool> parse_pause_body(std::string_view body) {
  const Expected<nlohmann::json> object = parse_object(body);
  if (!object) return Error{object.error()};
  const Expected<nlohmann::json> paused = only_member(*object, "paused");
  if (!paused) return Error{paused.error()};
  if (!paused->is_boolean()) return Error{"\"paused\" must be true or false"};
  return paused->get<bool>();
}

Expected<OverlayRequest> parse_overlay_body(std::string_view body) {
  const Expected<nlohmann::json> object = parse_object(body);
  if (!object) return Error{object.error()};
  for (const auto& [key, value] : object->items()) {
    if (key != "id" && key != "action") {
      return Error{"unknown member \"" + key + "\" (expected \"id\" and \"action\")"};
    }
  }
  const auto id = object->find("id");
  if (id == object->end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
    return Error{"\"id\" must be the id of an overlay, as a non-empty string"};
  }
  const auto action = object->find("action");
  if (action == object->end() || !action->is_string()) {
    return Error{"\"action\" must be \"close\" or \"click\""};
  }
  const std::string& verb = action->get_ref<const std::string&>();
  if (verb != "close" && verb != "click") return Error{"\"action\" must be \"close\" or \"click\""};
  return OverlayRequest{id->get<std::string>(),
                        verb == "close" ? OverlayAction::Close : OverlayAction::Click};
}

Expected<bool> parse_empty_body(std::string_view body) {
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return true;
  const Expected<nlohmann::json> object = parse_object(body);
  if (!object) return Error{object.error()};
  if (!object->empty()) return Error{"this action takes no members"};
  return true;
}

Expected<std::uint64_t> parse_log_since(std::string_view text) {
  if (text.empty()) return std::uint64_t{0};
  std::uint64_t since = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), since);
  if (error != std::errc{} || end != text.data() + text.size()) {
    return Error{"since must be a sequence number (a whole number from 0)"};
  }
  return since;
}

}  // namespace tvremote
