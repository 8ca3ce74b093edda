#pragma once

#include "web/server/server_core.hpp"

namespace tvremote::server {

// Accepts connections until `acceptor` closes, each served by its own coroutine; every acceptor
// of the core has one such loop, all under the one connection limit. Beyond it the oldest idle
// connection makes room, or the new one is closed.
asio::awaitable<void> accept_connections(ServerCore& core, Tcp::acceptor& acceptor);

}  // namespace tvremote::server
