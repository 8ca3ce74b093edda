#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/app_gateway.hpp"
#include "platform/expected.hpp"

namespace tvremote {

// The bodies of the POST actions, read strictly: a JSON object with exactly the members
// named, of the right type; anything else is refused with a message saying what is wrong.

// {"object": "NAME"}
Expected<std::string> parse_click_body(std::string_view body);
// {"paused": true|false}
Expected<bool> parse_pause_body(std::string_view body);
struct OverlayRequest {
  std::string id;
  OverlayAction action = OverlayAction::Close;
};
// {"id": "ID", "action": "close"|"click"}
Expected<OverlayRequest> parse_overlay_body(std::string_view body);
// {"key": "CMD_…", "model": N}, the model optional; or {"pronto": "0000 006D …"},
// {"pulses": "+4500 -4500 …"} or {"learned": "NAME"} instead of a key. Any whole number is a
// well-formed model; one that names no remote (not 1 or 2) is kept as written in `unknown_model`,
// so that it is answered as an unknown model rather than as a bad body.
struct SendBody {
  SendRequest request;
  std::optional<std::string> unknown_model;
};
Expected<SendBody> parse_send_body(std::string_view body);
// {"name": "NAME"}, for POST /api/learn; the name is checked on the main thread.
Expected<LearnRequest> parse_learn_body(std::string_view body);
// {"model": 1} or {"model": 2}, for /api/use-model.
Expected<int> parse_use_model_body(std::string_view body);
// An empty body or an empty JSON object: the back key carries nothing.
Expected<void> parse_empty_body(std::string_view body);

// "?since=N": a decimal count; empty means 0.
Expected<std::uint64_t> parse_log_since(std::string_view text);

}  // namespace tvremote
