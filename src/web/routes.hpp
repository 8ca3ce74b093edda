#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <variant>

#include "web/access_guard.hpp"
#include "web/web_gateway.hpp"
#include "web/web_message.hpp"

namespace tvremote {

// What the server does with a request, decided without any I/O. Internal to src/web.

// GET /api/state: the latest published snapshot, once there is one.
struct SnapshotRead {};
// GET /api/events: the connection becomes the page's event stream.
struct EventsOpen {};
// A POST that the app's loop answers.
struct AppAction {
  // Hands the action to the app. `respond` gets the answer, on any thread, at most once; the
  // call is returned so that the server can abandon it at its deadline.
  std::function<std::shared_ptr<AppCallBase>(std::function<void(WebResponse)> respond)> start;
};
using Routed = std::variant<WebResponse, SnapshotRead, EventsOpen, AppAction>;

// What the server knows of its run from its start on.
struct ServerFacts {
  std::string setup_body;  // GET /api/setup (setup_info.hpp), as JSON text
};

// Every answer that is not a page file is JSON; errors are {"error": "…"}.
WebResponse json_response(int status, const nlohmann::ordered_json& body);
// 200 with {"version":N}, the answer of most actions, written without a JSON document: it goes
// out at every tap.
WebResponse version_response(std::uint64_t version);
WebResponse error_response(int status, std::string_view message);
WebResponse snapshot_response(const SnapshotPtr& snapshot);
WebResponse event_stream_head();
// At most this much of a client's text is echoed in an error.
std::string echoed(std::string_view text);

// The guard's verdict on a request: the refusal to send, if any.
struct GuardResult {
  std::optional<WebResponse> refusal;
};
GuardResult guard_request(const AccessGuard& guard, const WebRequest& request);

// GET /, the page's files; nothing when the path is not one of them.
std::optional<Routed> route_page(const WebRequest& request);
// /api/…; nothing when the path is not one of them.
std::optional<Routed> route_api(const WebRequest& request, WebGateway& app,
                                const ServerFacts& facts);
// Either, or 404.
Routed route_request(const WebRequest& request, WebGateway& app, const ServerFacts& facts);

}  // namespace tvremote
