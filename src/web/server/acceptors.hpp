#pragma once

#include <optional>
#include <string>

#include "web/listen_address.hpp"
#include "web/server/server_core.hpp"

namespace tvremote::server {

// Binds `listen` for this server alone and fills the core's acceptors, bound address and guard.
// A `localhost` listen holds both loopback addresses on one port, so that no other program can
// take the half a browser may try first. The error names the address that could not be bound
// and says why (a port in use among them).
std::optional<std::string> bind_acceptors(ServerCore& core, const ListenAddress& listen);

// Binds `listen` as the server would and lets it go at once: why the server could not listen
// there now, or none.
std::optional<std::string> listen_problem(const ListenAddress& listen);

}  // namespace tvremote::server
