#pragma once

#include "web/server/connection.hpp"
#include "web/server/server_core.hpp"
#include "web/web_message.hpp"

namespace tvremote::server {

// Turns `connection` into a page's event stream: sends `head`, then the events of every new
// snapshot and a keep-alive comment after each silence, until the page leaves or a write is not
// taken within the write deadline. Holds one of the core's stream places, which must have been
// taken.
asio::awaitable<void> run_event_stream(ServerCore& core, Connection& connection, WebResponse head);

// After a new snapshot: writes its events to every open stream as far as each socket takes
// them now, never waiting; what a slow page did not take goes out from its stream's coroutine.
void send_to_live_streams(ServerCore& core);

}  // namespace tvremote::server
