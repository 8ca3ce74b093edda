/*
 * Turns an API request into a Routed value: a finished response, an empty marker such as
 * SnapshotRead{} that leaves the work to the caller, or an AppAction that calls the app once it is
 * started. route_api picks the handler by path and then by method. The POST handlers parse the
 * body first, so a malformed one is answered with 400 before the app is called. For calls to the
 * app, action() joins two functions: one passes the call to the gateway, the other turns the
 * gateway's answer into the response given to the Respond callback. An answer that holds an Error
 * instead of a reply becomes 503.
 */
#include <memory>

#include "web/action_bodies.hpp"
#include "web/routes.hpp"

namespace tvremote {
namespace {

using Respond = std::function<void(WebResponse)>;

WebResponse version_answer(const Expected<std::uint64_t>& version) {
  if (!version) return error_response(503, version.error());
  return version_response(*version);
}

// The name comes from the client, so it goes through echoed() wherever a message repeats it. The
// outcome picks the status: 404 for a name not found, 409 for an object that is there but cannot
// take the click now, 500 for a click that was tried and failed.
WebResponse click_response(const std::string& name, const Expected<ClickReply>& reply) {
  if (!reply) return error_response(503, reply.error());
  switch (reply->outcome) {
    case ClickOutcome::Clicked:
      return version_response(reply->version);
    case ClickOutcome::Failed:
      // The reason on its own too: the page tells it beside what the person tapped.
      return json_response(
          500, {{"error", "the click on \"" + echoed(name) + "\" failed: " + reply->failure},
                {"reason", reply->failure}});
    case ClickOutcome::UnknownObject:
      return error_response(404, "no object named \"" + echoed(name) + "\" on the screen");
    case ClickOutcome::NotVisible:
      return error_response(409, "\"" + echoed(name) + "\" is not visible");
    case ClickOutcome::Covered:
      return error_response(
          409, "\"" + echoed(name) + "\" is covered by \"" + echoed(reply->covered_by) + "\"");
    // Leaves the switch for the return below it, which also gives the function a result on the
    // path after the switch.
    case ClickOutcome::NotClickable:
      break;
  }
  return error_response(409, "\"" + echoed(name) + "\" does nothing when clicked");
}

WebResponse overlay_response(const std::string& id, const Expected<OverlayReply>& reply) {
  if (!reply) return error_response(503, reply.error());
  switch (reply->outcome) {
    case OverlayOutcome::Done:
      return version_response(reply->version);
    case OverlayOutcome::UnknownOverlay:
      return error_response(404, "no overlay with id \"" + echoed(id) + "\"");
    case OverlayOutcome::Covered:
      return error_response(409, "overlay \"" + echoed(id) + "\" is covered by \"" +
                                     echoed(reply->covered_by) + "\"");
    case OverlayOutcome::NotClosable:
      break;
  }
  return error_response(409, "overlay \"" + echoed(id) + "\" stays until the app ends");
}

// An action whose answer of type T becomes a response through `to_response`.
template <class T, class Send, class ToResponse>
AppAction action(Send send, ToResponse to_response) {
  // Nothing is sent while routing: the call object is made only when the returned function runs
  // with a Respond. That function holds copies of `send` and `to_response`, because the handler
  // that built them has returned by then.
  return AppAction{[send, to_response](Respond respond) -> std::shared_ptr<AppCallBase> {
    auto call =
        std::make_shared<AppCall<T>>([respond = std::move(respond), to_response](
                                         Expected<T> answer) { respond(to_response(answer)); });
    // The call is shared: one pointer goes to the gateway and another back to whoever started the
    // action, so both refer to the same pending call.
    send(call);
    return call;
  }};
}

// Both lambdas own a copy of the name, since the request may be gone when they run. `app` is held
// by reference, so the gateway must outlive the action; the same holds for the other handlers that
// use action().
Routed click_action(const WebRequest& request, WebGateway& app) {
  Expected<std::string> name = parse_click_body(request.body);
  if (!name) return error_response(400, name.error());
  return action<ClickReply>(
      [&app, name = *name](AppCallPtr<ClickReply> call) { app.click(name, std::move(call)); },
      [name = *name](const Expected<ClickReply>& reply) { return click_response(name, reply); });
}

Routed back_action(const WebRequest& request, WebGateway& app) {
  const Expected<void> empty = parse_empty_body(request.body);
  if (!empty) return error_response(400, empty.error());
  return action<std::uint64_t>(
      [&app](AppCallPtr<std::uint64_t> call) { app.press_back(std::move(call)); }, version_answer);
}

Routed pause_action(const WebRequest& request, WebGateway& app) {
  const Expected<bool> paused = parse_pause_body(request.body);
  if (!paused) return error_response(400, paused.error());
  return action<std::uint64_t>(
      [&app, paused = *paused](AppCallPtr<std::uint64_t> call) {
        app.set_paused(paused, std::move(call));
      },
      version_answer);
}

Routed overlay_action(const WebRequest& request, WebGateway& app) {
  Expected<OverlayRequest> overlay = parse_overlay_body(request.body);
  if (!overlay) return error_response(400, overlay.error());
  return action<OverlayReply>(
      [&app, overlay = *overlay](AppCallPtr<OverlayReply> call) {
        app.act_on_overlay(overlay.id, overlay.action, std::move(call));
      },
      [id = overlay->id](const Expected<OverlayReply>& reply) {
        return overlay_response(id, reply);
      });
}

// Only the two refusals are singled out; an answer with another outcome is reported as sent, with
// status 200.
WebResponse send_response(const Expected<SendReply>& reply) {
  if (!reply) return error_response(503, reply.error());
  if (reply->outcome == SendOutcome::UnknownKey) return error_response(404, reply->reason);
  if (reply->outcome == SendOutcome::BadCode) return error_response(400, reply->reason);
  return json_response(200, {{"sent", reply->sent}, {"version", reply->version}});
}

Routed send_action(const WebRequest& request, WebGateway& app) {
  Expected<SendBody> send = parse_send_body(request.body);
  if (!send) return error_response(400, send.error());
  // A whole number that names no model is well formed, so it gets 404 rather than 400, and the app
  // is not called. With "model": 3 the parser keeps the text "3" and the message reads "no model
  // 3; models are 1 and 2"; with 1.5 the parser itself fails and the answer is 400.
  if (send->unknown_model) {
    return error_response(404, "no model " + *send->unknown_model + "; models are 1 and 2");
  }
  return action<SendReply>([&app, send = send->request](
                               AppCallPtr<SendReply> call) { app.send_key(send, std::move(call)); },
                           send_response);
}

WebResponse learn_response(const Expected<LearnReply>& reply) {
  if (!reply) return error_response(503, reply.error());
  if (reply->outcome == LearnOutcome::BadName) return error_response(400, reply->failure);
  if (reply->outcome == LearnOutcome::NoReceiver) return error_response(409, reply->failure);
  // An empty `learning` is written as JSON null, so a client can tell it from a name. Both
  // branches are wrapped in ordered_json because the conditional operator needs one common type.
  return json_response(
      200, {{"receiver", reply->receiver},
            {"learning", reply->learning.empty() ? nlohmann::ordered_json(nullptr)
                                                 : nlohmann::ordered_json(reply->learning)},
            {"presses_heard", reply->presses_heard},
            {"presses_needed", reply->presses_needed},
            {"last", reply->last},
            {"keys", reply->keys},
            {"version", reply->version}});
}

// POST starts learning a key; GET tells where learning stands and which keys are learned.
Routed learn_action(const WebRequest& request, WebGateway& app) {
  // A GET leaves this request as default-constructed and takes the same path through app.learn as
  // a POST, so both get the same form of answer.
  LearnRequest learn;
  if (request.method == "POST") {
    Expected<LearnRequest> body = parse_learn_body(request.body);
    if (!body) return error_response(400, body.error());
    learn = std::move(body).value();
  }
  return action<LearnReply>(
      [&app, learn](AppCallPtr<LearnReply> call) { app.learn(learn, std::move(call)); },
      learn_response);
}

WebResponse use_model_response(const Expected<UseModelReply>& reply) {
  if (!reply) return error_response(503, reply.error());
  if (!reply->stored) return error_response(500, "the model was not stored: " + reply->failure);
  return json_response(200, {{"stored", true}, {"version", reply->version}});
}

// Stricter than the send action: the number must be written as an integer, so 2.0 is refused here
// though it is accepted there, and 3 gives 400 instead of 404.
Routed use_model_action(const WebRequest& request, WebGateway& app) {
  const Expected<int> model = parse_use_model_body(request.body);
  if (!model) return error_response(400, model.error());
  return action<UseModelReply>(
      [&app, model = *model](AppCallPtr<UseModelReply> call) {
        app.use_model(model, std::move(call));
      },
      use_model_response);
}

// Answered at once on the calling thread, without an AppAction. An empty `since` reads as 0, while
// text such as "12x" is refused with 400.
Routed log_lines(const WebRequest& request, WebGateway& app) {
  const Expected<std::uint64_t> since = parse_log_since(request.query_value("since"));
  if (!since) return error_response(400, since.error());
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (const LogLineView& line : app.log_since(*since)) {
    lines.push_back({{"seq", line.seq}, {"level", line.level}, {"text", line.text}});
  }
  return json_response(200, {{"lines", std::move(lines)}});
}

// Takes the status and headers from a response made for an empty object, then replaces its text.
// The body is not parsed or escaped here, so the caller must pass complete JSON.
WebResponse json_text_response(std::string body) {
  WebResponse response = json_response(200, nlohmann::ordered_json::object());
  response.text = std::move(body);
  return response;
}

Routed signals_since(const WebRequest& request, WebGateway& app) {
  const Expected<std::uint64_t> since = parse_log_since(request.query_value("since"));
  if (!since) return error_response(400, since.error());
  std::string body = "{\"signals\":[";
  // The whole list is read from this one snapshot. With no snapshot yet, or one without signals,
  // the answer is an empty list rather than an error.
  const SnapshotPtr latest = app.snapshots().latest();
  bool first = true;
  if (latest && latest->signals()) {
    for (const SignalEvent& signal : *latest->signals()) {
      // `since` is the last number the client already has, so it is left out: with signals 4, 5
      // and 6 and since=5, only 6 is returned.
      if (signal.seq <= *since) continue;
      if (!first) body += ',';
      body += *signal.json;
      // Cleared only after a signal is written, so skipped ones do not leave a comma at the start
      // of the array.
      first = false;
    }
  }
  body += "]}";
  return json_text_response(std::move(body));
}

// HTTP requires a 405 answer to list the permitted methods in an Allow header, so the same text
// serves the message and the header.
WebResponse wrong_method(std::string_view allowed) {
  WebResponse response = error_response(405, "use " + std::string(allowed) + " here");
  response.headers.emplace_back("Allow", std::string(allowed));
  return response;
}

}  // namespace

// Paths are compared whole, so "/api/state/" does not match "/api/state". A known path with the
// wrong method is answered with 405, whereas an unknown path gives nullopt, which tells the caller
// that no route here applies.
std::optional<Routed> route_api(const WebRequest& request, WebGateway& app,
                                const ServerFacts& facts) {
  const std::string& path = request.path;
  const bool get = request.method == "GET";
  const bool post = request.method == "POST";
  if (path == "/api/state" || path == "/api/events" || path == "/api/log" ||
      path == "/api/signals" || path == "/api/setup") {
    if (!get) return wrong_method("GET");
    if (path == "/api/state") return SnapshotRead{};
    if (path == "/api/setup") return json_text_response(facts.setup_body);
    if (path == "/api/events") return EventsOpen{};
    if (path == "/api/signals") return signals_since(request, app);
    // Reached by elimination, for /api/log. A path added to the condition above without a line of
    // its own would be answered with the log.
    return log_lines(request, app);
  }
  if (path == "/api/learn") {
    if (!get && !post) return wrong_method("GET, POST");
    return learn_action(request, app);
  }
  if (path == "/api/click" || path == "/api/back" || path == "/api/pause" ||
      path == "/api/overlay" || path == "/api/send" || path == "/api/use-model") {
    if (!post) return wrong_method("POST");
    if (path == "/api/click") return click_action(request, app);
    if (path == "/api/back") return back_action(request, app);
    if (path == "/api/pause") return pause_action(request, app);
    if (path == "/api/send") return send_action(request, app);
    if (path == "/api/use-model") return use_model_action(request, app);
    // The remaining path is /api/overlay; as with the log above, a new path in this group needs
    // its own test before this line.
    return overlay_action(request, app);
  }
  return std::nullopt;
}

}  // namespace tvremote
