#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "web/listen_address.hpp"

namespace tvremote {

// The emitter the app's signals go to, as the app found it at start.
struct EmitterState {
  std::string name = "none";  // "lirc /dev/lirc0", "capture /tmp/ir.txt", "none"
  bool can_send = false;
};

// GET /api/setup: what the page shows beside the phone about this run, as the server knows it.
//   "phone": how a phone opens the page: "address" (the first of `phone_urls`, token included)
//     with "qr_svg", its QR code; or, when no phone can reach the server, "address" null and
//     "hint", the one sentence that says what to do;
//   "emitter": "name", "can_send", and when it cannot, "fix": the sentence that says how to
//     make it send, or see what would be sent.
nlohmann::ordered_json setup_json(const ListenAddress& bound,
                                  const std::vector<std::string>& phone_urls,
                                  const EmitterState& emitter);

}  // namespace tvremote
