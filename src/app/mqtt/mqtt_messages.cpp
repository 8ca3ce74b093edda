/*
 * Turns broker messages into commands and the app's news into JSON, keeping no state between
 * calls. A command's topic gives its kind through command_of_topic, and parse_mqtt_command checks
 * the payload for that kind, yielding either a complete MqttCommand or an error text meant for the
 * sender. outcome_json then reports on the same command, or on the kind alone when parsing failed.
 * The published objects are ordered, so their members appear in the order written here.
 */
#include "app/mqtt/mqtt_messages.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "app/mqtt/mqtt_discovery.hpp"
#include "ir/catalogue_entries.hpp"
#include "ir/ir_decode.hpp"
#include "ir/model_identification.hpp"

namespace tvremote {
namespace {

constexpr std::size_t kMaxKeyName = 64;

// Plain ASCII ranges, so the answer depends neither on the locale nor on the sign of char.
bool key_name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Checks the form only; a well-formed key that does not exist passes here. Empty text fails, which
// lets an empty `key` mean that none was given.
bool looks_like_key(std::string_view text) {
  return !text.empty() && text.size() <= kMaxKeyName &&
         std::ranges::all_of(text, key_name_character);
}

// Blanks and line ends around a payload typed by hand (echo adds a newline).
std::string_view trimmed(std::string_view text) {
  // " 2\r\n" has its first and last wanted character at 1, so the length is 1 and "2" remains.
  // Text of blanks alone returns early, before the arithmetic could meet npos.
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A JSON number that is a whole number from `lowest` to `highest`; 1.0 is 1.
std::optional<int> whole_number(const nlohmann::json& value, int lowest, int highest) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  // The range is checked before the cast, since converting a double that does not fit an int is
  // undefined. For a range of 1 to 50, 3.0 gives 3, while 2.5, 0 and 51 give nothing.
  if (!std::isfinite(number) || std::trunc(number) != number || number < lowest || number > highest)
    return std::nullopt;
  return static_cast<int>(number);
}

// Reads a trimmed payload in either form. Text that does not open with a brace must be a bare key,
// and leaves the model at 0 (the stored one) and the count at 1. Anything else must be a JSON
// object, whose members are checked one by one; the rules between members come after the loop, as
// their order is free.
Expected<MqttCommand> key_command(MqttCommandKind kind, std::string_view payload) {
  MqttCommand command;
  command.kind = kind;
  if (!payload.starts_with('{')) {
    if (!looks_like_key(payload))
      return Error{
          "the payload must be a catalogue key such as CMD_TV_POWER_TOGGLE, or JSON "
          "{\"key\": …, \"model\": 1 or 2" +
          std::string(kind == MqttCommandKind::Send ? ", \"count\": N}" : "}")};
    command.key.key = std::string(payload);
    return command;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, so it becomes an
  // ordinary error.
  const nlohmann::json object = nlohmann::json::parse(payload, nullptr, false);
  if (object.is_discarded() || !object.is_object()) return Error{"the payload is no JSON object"};
  const bool sending = kind == MqttCommandKind::Send;
  int named = 0;  // of key, pronto, pulses and learned
  for (const auto& [name, value] : object.items()) {
    if (name == "key" || (sending && (name == "pronto" || name == "pulses" || name == "learned")))
      ++named;
    if (name == "key") {
      if (!value.is_string() || !looks_like_key(value.get_ref<const std::string&>()))
        return Error{"\"key\" must be a catalogue key such as \"CMD_TV_POWER_TOGGLE\""};
      command.key.key = value.get<std::string>();
    } else if (name == "model") {
      // 0 is refused when written out, because in the command it stands for no model named.
      const std::optional<int> model = whole_number(value, 1, 2);
      if (!model) return Error{"\"model\" must be 1 or 2"};
      command.key.model = *model;
    } else if (name == "count" && kind == MqttCommandKind::Send) {
      const std::optional<int> count = whole_number(value, 1, kMaxSendCount);
      if (!count)
        return Error{"\"count\" must be a whole number from 1 to " + std::to_string(kMaxSendCount)};
      command.count = *count;
    } else if (sending && (name == "pronto" || name == "pulses")) {
      if (!value.is_string())
        return Error{name == "pronto" ? "\"pronto\" must be a Pronto hex text"
                                      : "\"pulses\" must be a text of pulses and spaces"};
      // Only the type is checked here; the text inside goes on unread, with its form beside it.
      command.key.code = SentCode{name == "pronto" ? CodeForm::Pronto : CodeForm::Pulses,
                                  value.get<std::string>()};
    } else if (sending && name == "learned") {
      // An empty name is refused because an empty `learned` field means that no learned key was
      // given.
      if (!value.is_string() || value.get_ref<const std::string&>().empty())
        return Error{"\"learned\" must be the name of a learned key"};
      command.key.learned = value.get<std::string>();
    } else {
      // Also reached by "count", "pronto", "pulses" and "learned" on a hold, which takes a key and
      // a model only.
      return Error{"unknown member \"" + name + "\" (expected \"key\", \"model\"" +
                   (sending ? ", \"count\", or \"pronto\", \"pulses\" or \"learned\")" : ")")};
    }
  }
  // {"key":"A","learned":"B"} counts 2 and is refused as ambiguous; {"model":1} counts 0 and names
  // nothing to send.
  if (named > 1) return Error{"give one of \"key\", \"pronto\", \"pulses\" and \"learned\""};
  if (named == 0) return Error{"\"key\" is missing"};
  // A code or a learned key is one signal, whatever the model.
  if (command.key.key.empty() && command.key.model != 0)
    return Error{"\"model\" goes with \"key\" only"};
  return command;
}

}  // namespace

// The whole topic must match, so the node's own published topics, such as its state, give no
// command.
std::optional<MqttCommandKind> command_of_topic(const MqttTopics& topics, std::string_view topic) {
  if (topic == topics.send()) return MqttCommandKind::Send;
  if (topic == topics.hold_start()) return MqttCommandKind::HoldStart;
  if (topic == topics.hold_stop()) return MqttCommandKind::HoldStop;
  if (topic == topics.model_set()) return MqttCommandKind::UseModel;
  return std::nullopt;
}

// Gives the end of the command's topic, as MqttTopics spells it. UseModel leaves the switch for
// the final return, so every path returns a name without a default case that would hide a new kind
// from compiler warnings.
std::string_view command_name(MqttCommandKind kind) {
  switch (kind) {
    case MqttCommandKind::Send:
      return "send";
    case MqttCommandKind::HoldStart:
      return "hold/start";
    case MqttCommandKind::HoldStop:
      return "hold/stop";
    case MqttCommandKind::UseModel:
      break;
  }
  return "model/set";
}

Expected<MqttCommand> parse_mqtt_command(MqttCommandKind kind, std::string_view payload) {
  // Comes first, so that the size limit holds for every kind, hold/stop included.
  if (payload.size() > kMaxCommandBytes)
    return Error{"the payload has more than " + std::to_string(kMaxCommandBytes) + " bytes"};
  // The content is not looked at: an empty or binary payload stops a hold as well as any other.
  if (kind == MqttCommandKind::HoldStop) return MqttCommand{kind, {}, 1, 0};
  const std::string_view text = trimmed(payload);
  if (kind == MqttCommandKind::UseModel) {
    // Compared as text: "2\n" passes once trimmed, but "2.0" does not, unlike the JSON "model"
    // member.
    if (text != "1" && text != "2") return Error{"the payload must be the model, 1 or 2"};
    return MqttCommand{kind, {}, 1, text == "1" ? 1 : 2};
  }
  return key_command(kind, text);
}

// An absent `command` means the payload did not parse: only the command's name, "ok" and "error"
// are written. A plain send that worked gives
// {"command":"send","key":"CMD_TV_POWER_TOGGLE","model":null,"count":1,"ok":true,"error":null}.
std::string outcome_json(MqttCommandKind kind, const std::optional<MqttCommand>& command,
                         const std::optional<std::string>& error) {
  nlohmann::ordered_json out = {{"command", command_name(kind)}};
  if (command && kind == MqttCommandKind::UseModel) {
    out["model"] = command->model;
  } else if (command && kind != MqttCommandKind::HoldStop) {
    // The empty key and model 0 are internal marks for "not named", so readers get null instead.
    out["key"] = command->key.key.empty() ? nlohmann::ordered_json(nullptr)
                                          : nlohmann::ordered_json(command->key.key);
    if (command->key.code)
      out["code"] = command->key.code->form == CodeForm::Pronto ? "pronto" : "pulses";
    if (!command->key.learned.empty()) out["learned"] = command->key.learned;
    out["model"] = command->key.model == 0 ? nlohmann::ordered_json(nullptr)
                                           : nlohmann::ordered_json(command->key.model);
    if (kind == MqttCommandKind::Send) out["count"] = command->count;
  }
  out["ok"] = !error.has_value();
  out["error"] = error ? nlohmann::ordered_json(*error) : nlohmann::ordered_json(nullptr);
  // A reason may quote a payload: bytes that are no UTF-8 are replaced, never refused.
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string state_json(const RemoteState& state, std::string_view version) {
  const nlohmann::ordered_json out = {{"model", state.model},
                                      {"remote", state.remote},
                                      {"emitter", state.emitter},
                                      {"can_send", state.can_send},
                                      {"version", version}};
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string mqtt_status_json(const MqttStatus& status) {
  const std::string_view link = status.link == MqttLinkState::Connected ? "connected"
                                : status.link == MqttLinkState::Away    ? "away"
                                                                        : "connecting";
  const nlohmann::ordered_json out = {{"link", link},
                                      {"broker", status.broker},
                                      {"node", status.node_id},
                                      {"commands", status.commands},
                                      {"dropped", status.dropped}};
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// A signal that decodes to no known frame is still reported: event type "other", null frame and
// model, no keys, and its carrier frequency.
std::string received_json(const IrSignal& signal) {
  const Expected<IrFrame> frame = decode_ir_signal(signal);
  nlohmann::ordered_json keys = nlohmann::ordered_json::array();
  std::string event_type(kOtherEventType);
  if (frame) {
    for (const CatalogueEntry* entry : entries_carrying(*frame)) {
      keys.push_back({{"key", entry->key}, {"model", entry->model}});
      // The first remote key among the entries sets the event type and later ones leave it alone,
      // though all entries are listed in "keys".
      if (event_type == kOtherEventType && is_remote_key(entry->key))
        event_type = std::string(entry->key);
    }
  }
  // A set, so a model carrying the frame under several keys counts once. {2} gives 2; {1, 2} or an
  // empty set gives null, as the signal does not settle the model.
  const std::set<int> models = frame ? models_carrying(*frame) : std::set<int>{};
  const nlohmann::ordered_json out = {
      {"event_type", event_type},
      {"frame",
       frame ? nlohmann::ordered_json(describe_frame(*frame)) : nlohmann::ordered_json(nullptr)},
      {"keys", keys},
      {"model", models.size() == 1 ? nlohmann::ordered_json(*models.begin())
                                   : nlohmann::ordered_json(nullptr)},
      {"carrier_hz", signal.carrier_hz},
  };
  return out.dump();
}

}  // namespace tvremote
