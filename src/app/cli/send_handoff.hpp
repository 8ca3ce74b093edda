#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/data/running_app.hpp"
#include "gateway/app_gateway.hpp"
#include "platform/expected.hpp"

namespace tvremote {

// What the running app answered: the HTTP status and the body (discarded when not JSON).
// NOLINTNEXTLINE(bugprone-exception-escape): only the JSON library's checks can throw, on misuse.
struct AppAnswer {
  long status = 0;
  nlohmann::json body;
  // The body's "error", or a word that says there was none.
  std::string error_text() const;
};

// Asks the running app on its HTTP API: a POST of `body`, or a GET without one.
Expected<AppAnswer> ask_running_app(const RunningApp& app, const std::string& path,
                                    const std::optional<std::string>& body);

// Hands one key press (or a code instead of a key) to the running app through its HTTP API
// (POST /api/send), so that it goes through that app's own path and emitter; without a model,
// the app sends its stored model's code. The answer says whether the code was sent; an Error
// says why the app could not be asked, or what it refused.
Expected<bool> send_through_running_app(const RunningApp& app, const SendRequest& request);

}  // namespace tvremote
