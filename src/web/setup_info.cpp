/*
 * Builds the JSON that tells the page how a phone can open it and whether the emitter can send.
 * The phone part goes through its obstacles in order, a loopback-only address, no phone URL, a
 * failed QR code, and the first one met yields a hint in place of an address.
 */
#include "web/setup_info.hpp"

#include "web/phone_addresses.hpp"
#include "web/qr_code.hpp"

namespace tvremote {
namespace {

nlohmann::ordered_json phone_json(const ListenAddress& bound,
                                  const std::vector<std::string>& phone_urls) {
  const auto hint = [](std::string sentence) {
    return nlohmann::ordered_json{{"address", nullptr}, {"hint", std::move(sentence)}};
  };
  if (!reaches_beyond_loopback(bound)) {
    return hint("tvremote listens on this machine alone; start it with --listen 0.0.0.0:" +
                std::to_string(bound.port) + " to open the remote on a phone on the same network.");
  }
  if (phone_urls.empty()) {
    return hint(
        "No network interface of this machine beyond loopback is up, so no phone can "
        "reach it.");
  }
  // The code is made from the first URL alone. On failure the address stays null, but the hint
  // still spells out the URL to type.
  const Expected<QrMatrix> code = make_qr(phone_urls.front());
  if (!code) return hint("Open " + phone_urls.front() + " on the phone.");
  return {{"address", phone_urls.front()},
          {"qr_svg", qr_svg(*code, "QR code of " + phone_urls.front())}};
}

nlohmann::ordered_json emitter_json(const EmitterState& emitter) {
  nlohmann::ordered_json state{{"name", emitter.name}, {"can_send", emitter.can_send}};
  // The "fix" key exists only when nothing can be sent, so a reader must allow for its absence.
  if (!emitter.can_send) {
    state["fix"] =
        "No key press reaches the TV: connect an IR transmitter (see the README's \"IR "
        "transmitter\" section), or start tvremote with --ir capture:FILE to record what each "
        "key would send.";
  }
  return state;
}

}  // namespace

nlohmann::ordered_json setup_json(const ListenAddress& bound,
                                  const std::vector<std::string>& phone_urls,
                                  const EmitterState& emitter) {
  return {{"phone", phone_json(bound, phone_urls)}, {"emitter", emitter_json(emitter)}};
}

}  // namespace tvremote
