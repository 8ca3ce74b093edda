#pragma once

// What travels on the node's topics, BASE/NODE/...: the commands read from the broker and the
// messages published to it. Pure: the connection and the sending are elsewhere.
//
//   availability   out, retained: "online", or "offline" (also the connection's last will)
//   state          out, retained: {"model","remote","emitter","can_send","version"}
//   send           in: a catalogue key ("CMD_TV_POWER_TOGGLE") or {"key","model","count"}, with
//                  "pronto", "pulses" (a code) or "learned" (a learned key's name) for "key"
//   hold/start     in: a key or {"key","model"}: pressed at its signal's pace until hold/stop
//   hold/stop      in: any payload
//   model/set      in: "1" or "2"
//   outcome        out: what became of each command, sent or why not
//   received       out: each signal that the IR receiver heard

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/app_gateway.hpp"
#include "platform/expected.hpp"
#include "platform/ir_signal.hpp"

namespace tvremote {

class MqttTopics {
 public:
  MqttTopics(std::string_view base, std::string_view node)
      : root_(std::string(base) + "/" + std::string(node)) {}

  const std::string& root() const { return root_; }
  std::string availability() const { return root_ + "/availability"; }
  std::string state() const { return root_ + "/state"; }
  std::string send() const { return root_ + "/send"; }
  std::string hold_start() const { return root_ + "/hold/start"; }
  std::string hold_stop() const { return root_ + "/hold/stop"; }
  std::string model_set() const { return root_ + "/model/set"; }
  std::string outcome() const { return root_ + "/outcome"; }
  std::string received() const { return root_ + "/received"; }

 private:
  std::string root_;
};

inline constexpr std::string_view kOnline = "online";
inline constexpr std::string_view kOffline = "offline";

// A command bigger than this is refused unread: a pulses text of the most pulses the emitter
// sends in one transmission fits.
inline constexpr std::size_t kMaxCommandBytes = 8192;
// Most presses of one send; a longer press is a hold.
inline constexpr int kMaxSendCount = 50;

enum class MqttCommandKind { Send, HoldStart, HoldStop, UseModel };

struct MqttCommand {
  MqttCommandKind kind = MqttCommandKind::Send;
  SendRequest key;  // Send, HoldStart (model 0: the stored one)
  int count = 1;    // Send
  int model = 0;    // UseModel
};

// The command that a message on `topic` carries; none for a topic of no command.
std::optional<MqttCommandKind> command_of_topic(const MqttTopics& topics, std::string_view topic);

// Every malformed payload (binary, bad JSON, a member unknown or of the wrong kind, a model
// other than 1 or 2, too many presses, too many bytes) is an error that says what is wanted.
// Whether the key is in the catalogue is for the send to say, as for the page's sends.
Expected<MqttCommand> parse_mqtt_command(MqttCommandKind kind, std::string_view payload);

std::string_view command_name(MqttCommandKind kind);

// {"command","key","model","count","ok","error"}: `key` as the command named it (null when it
// named none), "code" ("pronto" or "pulses") or "learned" for what was sent instead, `error`
// null when it was done.
std::string outcome_json(MqttCommandKind kind, const std::optional<MqttCommand>& command,
                         const std::optional<std::string>& error);

std::string state_json(const RemoteState& state, std::string_view version);

enum class MqttLinkState { Connecting, Connected, Away };

struct MqttStatus {
  MqttLinkState link = MqttLinkState::Connecting;
  std::string broker;  // mqtt://HOST:PORT
  std::string node_id;
  std::uint64_t commands = 0;  // taken from the broker
  std::uint64_t dropped = 0;   // refused for want of room
};

// {"link":"connecting"|"connected"|"away","broker","node","commands","dropped"}.
std::string mqtt_status_json(const MqttStatus& status);

// What the IR receiver heard: the frame it decodes to, the catalogue keys that carry it (with
// their models), the model when only one carries it, and an event type for Home Assistant
// (the remote key it is, or "other").
std::string received_json(const IrSignal& signal);

}  // namespace tvremote
