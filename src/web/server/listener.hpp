#pragma once

#include <optional>
#include <string>

#include "web/listen_address.hpp"
#include "web/server/server_core.hpp"

namespace tvremote::server {

// Binds `listen` for this server alone and fills the core's bound address and guard. The error
// says why the address could not be bound (a port in use among them).
std::optional<std::string> bind_listener(ServerCore& core, const ListenAddress& listen);

// Accepts connections until the acceptor closes, each served by its own coroutine. Beyond the
// connection limit the oldest idle connection makes room, or the new one is closed.
asio::awaitable<void> accept_connections(ServerCore& core);

}  // namespace tvremote::server
