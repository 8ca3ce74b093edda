#pragma once

#include <httplib.h>

#include <string_view>

#include "web/access_guard.hpp"
#include "web/app_gateway.hpp"
#include "web/event_stream.hpp"

namespace tvremote {

// The handlers of the web server, split from its lifecycle. Internal to src/web.

// Every answer that is not a page file is JSON; errors are {"error": "…"}.
void reply_json(httplib::Response& response, int status, const nlohmann::ordered_json& body);
void reply_error(httplib::Response& response, int status, std::string_view message);

// Refuses what the guard refuses before any handler runs; sets the cookie when the token came
// in the query.
httplib::Server::HandlerResponse guard_request(const AccessGuard& guard,
                                               const httplib::Request& request,
                                               httplib::Response& response);

// GET /, the page's files.
void add_page_routes(httplib::Server& server);
// /api/state, /api/events, /api/log, /api/click, /api/back, /api/pause.
void add_api_routes(httplib::Server& server, AppGateway& app, StreamRegistry& streams,
                    EventStreamTiming timing);

}  // namespace tvremote
