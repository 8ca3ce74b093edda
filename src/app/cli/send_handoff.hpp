#pragma once

#include "app/data/running_app.hpp"
#include "gateway/app_gateway.hpp"
#include "platform/expected.hpp"

namespace tvremote {

// Hands one key press (or a code instead of a key) to the running app through its HTTP API
// (POST /api/send), so that it goes through that app's own path and emitter; without a model,
// the app sends its stored model's code. The answer says whether the code was sent; an Error
// says why the app could not be asked, or what it refused.
Expected<bool> send_through_running_app(const RunningApp& app, const SendRequest& request);

}  // namespace tvremote
