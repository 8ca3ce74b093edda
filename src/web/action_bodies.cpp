#include "web/action_bodies.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tvremote {
namespace {

// Deeper bodies are refused before a value is built: no action needs more than two levels, and
// a value nested without bound would be copied and destroyed by recursion.
constexpr std::size_t kMaxDepth = 16;

// Reads the body once, without building anything, and stops at the first level too deep or the
// first member named twice in one object (the parser would keep the last silently, so a body
// could say two things and be read as one). The reader keeps its levels in a list of its own,
// so the input cannot make it recurse.
class ShapeCheck final : public nlohmann::json_sax<nlohmann::json> {
 public:
  // These two tell parse_object why the reading stopped, since sax_parse returns the same false
  // for a refused level, a repeated name and a syntax error.
  bool too_deep = false;
  std::optional<std::string> repeated_member;

  // Returning true lets the reading go on. Plain values affect neither depth nor names, so they
  // all pass.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t& name) override {
    // Names are compared only within the innermost open object: {"a":1,"a":2} stops at the second
    // "a", while {"a":{"a":1}} passes because the inner object has its own set.
    if (members_.back().insert(name).second) return true;
    repeated_member = name;
    return false;
  }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // An array's level holds no names.
  bool enter() {
    // The size is the number of levels already open. With 15 open, a sixteenth is added; with 16
    // open, the next is refused and the reading stops.
    too_deep = members_.size() >= kMaxDepth;
    if (!too_deep) members_.emplace_back();
    return !too_deep;
  }
  // Undoes one enter(), so that the names of the surrounding object are on top again. The parser
  // reports an end only for a level it has started, so the list is not empty here.
  bool leave() {
    members_.pop_back();
    return true;
  }
  std::vector<std::set<std::string>> members_;
};

Expected<nlohmann::json> parse_object(std::string_view body) {
  // The parser takes a NUL byte for the end of its input and would read only what comes before
  // it; JSON holds no raw NUL anywhere, so such a body is refused whole.
  if (body.find('\0') != std::string_view::npos) {
    return Error{"the body is not valid JSON: it holds a NUL byte"};
  }
  ShapeCheck shape;
  const bool well_formed = nlohmann::json::sax_parse(body, &shape);
  if (shape.too_deep) {
    return Error{"the body is nested deeper than " + std::to_string(kMaxDepth) + " levels"};
  }
  if (shape.repeated_member) {
    return Error{"the body names the member \"" + *shape.repeated_member + "\" more than once"};
  }
  if (!well_formed) return Error{"the body is not valid JSON"};
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return Error{"the body is not valid JSON"};
  if (!parsed.is_object()) return Error{"the body must be a JSON object"};
  return parsed;
}

// The name in the body the page sends at every tap, {"object":"NAME"} as JSON.stringify writes
// it, when NAME is only letters, digits and underscores: a body that a JSON parser reads as that
// very name, so the tap is read without one. Any other body is left to the parser.
std::optional<std::string> plain_click_name(std::string_view body) {
  constexpr std::string_view kStart = "{\"object\":\"";
  constexpr std::string_view kEnd = "\"}";
  if (body.size() <= kStart.size() + kEnd.size() || !body.starts_with(kStart) ||
      !body.ends_with(kEnd)) {
    return std::nullopt;
  }
  const std::string_view name =
      body.substr(kStart.size(), body.size() - kStart.size() - kEnd.size());
  const bool plain = std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  return plain ? std::optional<std::string>(name) : std::nullopt;
}

// The one member `name` of `object`, which must have no other member.
Expected<const nlohmann::json*> only_member(const nlohmann::json& object, const std::string& name) {
  // Unknown members are looked for first, so a misspelt name is reported as unknown and not as
  // missing: {"objct":"x"} names "objct" in the message.
  for (const auto& [key, value] : object.items()) {
    if (key != name)
      return Error{"unknown member \"" + key + "\" (expected only \"" + name + "\")"};
  }
  const auto found = object.find(name);
  if (found == object.end()) return Error{"missing member \"" + name + "\""};
  // The pointer leads into `object`, so the caller must keep that value alive while using it.
  return &*found;
}

}  // namespace

Expected<std::string> parse_click_body(std::string_view body) {
  if (std::optional<std::string> name = plain_click_name(body)) return *name;
  TRY_VALUE(object, parse_object(body));
  TRY_VALUE(name, only_member(object, "object"));
  const nlohmann::json& value = *name;
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
    return Error{"\"object\" must be the name of a scene object, as a non-empty string"};
  }
  return value.get<std::string>();
}

Expected<bool> parse_pause_body(std::string_view body) {
  TRY_VALUE(object, parse_object(body));
  TRY_VALUE(paused, only_member(object, "paused"));
  if (!paused->is_boolean()) return Error{"\"paused\" must be true or false"};
  return paused->get<bool>();
}

Expected<OverlayRequest> parse_overlay_body(std::string_view body) {
  TRY_VALUE(object, parse_object(body));
  for (const auto& [key, value] : object.items()) {
    if (key != "id" && key != "action") {
      return Error{"unknown member \"" + key + "\" (expected \"id\" and \"action\")"};
    }
  }
  const auto id = object.find("id");
  if (id == object.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
    return Error{"\"id\" must be the id of an overlay, as a non-empty string"};
  }
  const auto action = object.find("action");
  if (action == object.end() || !action->is_string()) {
    return Error{"\"action\" must be \"close\" or \"click\""};
  }
  const std::string& verb = action->get_ref<const std::string&>();
  if (verb != "close" && verb != "click") return Error{"\"action\" must be \"close\" or \"click\""};
  return OverlayRequest{id->get<std::string>(),
                        verb == "close" ? OverlayAction::Close : OverlayAction::Click};
}

Expected<SendBody> parse_send_body(std::string_view body) {
  TRY_VALUE(object, parse_object(body));
  for (const auto& [key, value] : object.items()) {
    if (key != "key" && key != "model" && key != "pronto" && key != "pulses" && key != "learned") {
      return Error{"unknown member \"" + key +
                   "\" (expected \"key\" and \"model\", or \"pronto\", \"pulses\" or "
                   "\"learned\")"};
    }
  }
  const auto key = object.find("key");
  const auto pronto = object.find("pronto");
  const auto pulses = object.find("pulses");
  const auto learned = object.find("learned");
  const int given = (key != object.end()) + (pronto != object.end()) + (pulses != object.end()) +
                    (learned != object.end());
  if (given > 1) return Error{"give one of \"key\", \"pronto\", \"pulses\" and \"learned\""};
  if (learned != object.end()) {
    if (!learned->is_string() || learned->get_ref<const std::string&>().empty()) {
      return Error{"\"learned\" must be the name of a learned key"};
    }
    if (object.contains("model")) return Error{"\"model\" goes with \"key\" only"};
    SendRequest request;
    request.learned = learned->get<std::string>();
    return SendBody{std::move(request), std::nullopt};
  }
  if (pronto != object.end() || pulses != object.end()) {
    const auto& text = pronto != object.end() ? *pronto : *pulses;
    if (!text.is_string()) {
      return Error{pronto != object.end() ? "\"pronto\" must be a Pronto hex text"
                                          : "\"pulses\" must be a text of pulses and spaces"};
    }
    if (object.contains("model")) return Error{"\"model\" goes with \"key\" only"};
    SendRequest request;
    request.code = SentCode{pronto != object.end() ? CodeForm::Pronto : CodeForm::Pulses,
                            text.get<std::string>()};
    return SendBody{std::move(request), std::nullopt};
  }
  if (key == object.end() || !key->is_string() || key->get_ref<const std::string&>().empty()) {
    return Error{"\"key\" must be a catalogue key such as \"CMD_TV_POWER_TOGGLE\""};
  }
  SendBody send{SendRequest{key->get<std::string>(), 0}, std::nullopt};
  const auto model = object.find("model");
  if (model != object.end()) {
    // JSON has one kind of number: 1.0 is 1, and 1.5 is no model number at all.
    const bool whole = model->is_number_integer() ||
                       (model->is_number_float() && std::isfinite(model->get<double>()) &&
                        std::trunc(model->get<double>()) == model->get<double>());
    if (!whole) return Error{"\"model\" must be 1 or 2"};
    if (*model == 1 || *model == 2) {
      send.request.model = static_cast<int>(model->get<double>());
    } else {
      send.unknown_model = model->dump();
    }
  }
  return send;
}

Expected<LearnRequest> parse_learn_body(std::string_view body) {
  TRY_VALUE(object, parse_object(body));
  for (const auto& [key, value] : object.items()) {
    if (key != "name") return Error{"unknown member \"" + key + "\" (expected \"name\")"};
  }
  const auto name = object.find("name");
  if (name == object.end() || !name->is_string()) {
    return Error{"\"name\" must be the name of the key to learn, as a string"};
  }
  return LearnRequest{name->get<std::string>()};
}

Expected<int> parse_use_model_body(std::string_view body) {
  TRY_VALUE(object, parse_object(body));
  for (const auto& [key, value] : object.items()) {
    if (key != "model") return Error{"unknown member \"" + key + "\" (expected \"model\")"};
  }
  const auto model = object.find("model");
  if (model == object.end() || !model->is_number_integer() || (*model != 1 && *model != 2)) {
    return Error{"\"model\" must be 1 or 2"};
  }
  return model->get<int>();
}

Expected<void> parse_empty_body(std::string_view body) {
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
  TRY_VALUE(object, parse_object(body));
  if (!object.empty()) return Error{"this action takes no members"};
  return {};
}

// A missing number means 0, the lowest value.
Expected<std::uint64_t> parse_log_since(std::string_view text) {
  if (text.empty()) return std::uint64_t{0};
  std::uint64_t since = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), since);
  // from_chars accepts no sign or leading blank for an unsigned type, so "-1" and " 7" fail at
  // once. "12a" is read as 12 but stops before the end, which the second test catches, and a
  // number above 64 bits reports an error instead of wrapping round.
  if (error != std::errc{} || end != text.data() + text.size()) {
    return Error{"since must be a sequence number (a whole number from 0)"};
  }
  return since;
}

}  // namespace tvremote
