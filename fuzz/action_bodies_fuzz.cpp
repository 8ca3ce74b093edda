// Fuzz target: a request body (and a ?since= value) of the HTTP API, through every reader of
// them. What they return goes into a JSON answer, so it must be text that JSON can carry.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "web/action_bodies.hpp"

namespace {

// Throws, ending the run as a crash, when `text` could not be sent back in an answer.
void answerable(const std::string& text) {
  (void)nlohmann::json{{"error", text}}.dump();
}

template <class T>
void check(const tvremote::Expected<T>& parsed) {
  if (!parsed) answerable(parsed.error());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const tvremote::Expected<std::string> click = tvremote::parse_click_body(body);
  check(click);
  if (click) answerable(*click);
  check(tvremote::parse_pause_body(body));
  const tvremote::Expected<tvremote::OverlayRequest> overlay = tvremote::parse_overlay_body(body);
  check(overlay);
  if (overlay) answerable(overlay->id);
  const tvremote::Expected<tvremote::SendBody> send = tvremote::parse_send_body(body);
  check(send);
  if (send) answerable(send->request.key);
  check(tvremote::parse_empty_body(body));
  check(tvremote::parse_log_since(body));
  return 0;
}
