#pragma once

#include "web/routes.hpp"
#include "web/server/server_core.hpp"

namespace tvremote::server {

// The answer to a routed request: a ready response as it is, the latest snapshot (waited for
// before the app's first frame), or an action's answer from the app's loop. Waits at most the
// app's answer timeout (once more when the loop took the action just before it), then answers
// 503.
asio::awaitable<WebResponse> answer(ServerCore& core, Routed routed);

}  // namespace tvremote::server
