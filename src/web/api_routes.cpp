#include <functional>
#include <memory>
#include <string_view>

#include "web/action_bodies.hpp"
#include "web/routes.hpp"
#include "web/snapshot.hpp"

namespace tvremote {
namespace {

using httplib::Request;
using httplib::Response;

void reply_version(Response& response, const Expected<std::uint64_t>& version) {
  if (version) {
    reply_json(response, 200, {{"version", *version}});
  } else {
    reply_error(response, 503, version.error());
  }
}

void reply_click(Response& response, const std::string& name, const Expected<ClickReply>& reply) {
  if (!reply) {
    reply_error(response, 503, reply.error());
    return;
  }
  switch (reply->outcome) {
    case ClickOutcome::Clicked:
      reply_json(response, 200, {{"version", reply->version}});
      return;
    case ClickOutcome::UnknownObject:
      reply_error(response, 404, "no object named \"" + name + "\" on the screen");
      return;
    case ClickOutcome::NotVisible:
      reply_error(response, 409, "\"" + name + "\" is not visible");
      return;
    case ClickOutcome::NotClickable:
      reply_error(response, 409, "\"" + name + "\" does nothing when clicked");
      return;
  }
}

void reply_overlay(Response& response, const std::string& id, const Expected<OverlayReply>& reply) {
  if (!reply) {
    reply_error(response, 503, reply.error());
    return;
  }
  switch (reply->outcome) {
    case OverlayOutcome::Done:
      reply_json(response, 200, {{"version", reply->version}});
      return;
    case OverlayOutcome::UnknownOverlay:
      reply_error(response, 404, "no overlay with id \"" + id + "\"");
      return;
    case OverlayOutcome::NotClosable:
      reply_error(response, 409, "overlay \"" + id + "\" stays until the app ends");
      return;
  }
}

using ActionHandler = std::function<void(std::string_view body, Response& response)>;

// A POST route that reads its own body. A request with neither Content-Length nor
// Transfer-Encoding, as `curl -X POST` sends, has no body; the server library would wait for
// one until the connection timed out, then answer 400.
void add_action(httplib::Server& server, const std::string& pattern, ActionHandler handle) {
  server.Post(pattern, [handle = std::move(handle)](const Request& request, Response& response,
                                                    const httplib::ContentReader& read) {
    std::string body;
    if (request.has_header("Content-Length") || request.has_header("Transfer-Encoding")) {
      const bool complete = read([&body](const char* data, std::size_t size) {
        body.append(data, size);
        return true;
      });
      // The library has set the status (400 or 413); the error handler words the answer.
      if (!complete) return;
    }
    handle(body, response);
  });
}

void add_event_stream(httplib::Server& server, AppGateway& app, StreamRegistry& streams,
                      EventStreamTiming timing) {
  server.Get("/api/events", [&app, &streams, timing](const Request&, Response& response) {
    if (!streams.try_open()) {
      reply_error(response, 503, "too many open pages, or the server is stopping");
      return;
    }
    auto stream = std::make_shared<EventStream>(app, streams, timing);
    response.set_header("Cache-Control", "no-store");
    response.set_chunked_content_provider(
        "text/event-stream", [stream](std::size_t, httplib::DataSink& sink) {
          return stream->step(
              [&sink](std::string_view text) { return sink.write(text.data(), text.size()); });
        });
  });
}

void reply_wrong_method(Response& response, const char* allowed) {
  response.set_header("Allow", allowed);
  reply_error(response, 405, std::string("use ") + allowed + " here");
}

// An action path asked for with GET, or a state path with POST.
void add_wrong_method_replies(httplib::Server& server) {
  server.Get("/api/(click|back|pause|overlay)",
             [](const Request&, Response& response) { reply_wrong_method(response, "POST"); });
  add_action(server, "/api/(state|events|log)",
             [](std::string_view, Response& response) { reply_wrong_method(response, "GET"); });
}

}  // namespace

void add_api_routes(httplib::Server& server, AppGateway& app, StreamRegistry& streams,
                    EventStreamTiming timing) {
  server.Get("/api/state", [&app](const Request&, Response& response) {
    const Expected<Snapshot> snapshot = app.snapshot();
    if (snapshot) {
      reply_json(response, 200, to_json(*snapshot));
    } else {
      reply_error(response, 503, snapshot.error());
    }
  });

  server.Get("/api/log", [&app](const Request& request, Response& response) {
    const Expected<std::uint64_t> since = parse_log_since(request.get_param_value("since"));
    if (!since) {
      reply_error(response, 400, since.error());
      return;
    }
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (const LogLineView& line : app.log_since(*since)) {
      lines.push_back({{"seq", line.seq}, {"level", line.level}, {"text", line.text}});
    }
    reply_json(response, 200, {{"lines", std::move(lines)}});
  });

  add_action(server, "/api/click", [&app](std::string_view body, Response& response) {
    const Expected<std::string> name = parse_click_body(body);
    if (!name) {
      reply_error(response, 400, name.error());
      return;
    }
    reply_click(response, *name, app.click(*name));
  });

  add_action(server, "/api/back", [&app](std::string_view body, Response& response) {
    const Expected<bool> empty = parse_empty_body(body);
    if (!empty) {
      reply_error(response, 400, empty.error());
      return;
    }
    reply_version(response, app.press_back());
  });

  add_action(server, "/api/pause", [&app](std::string_view body, Response& response) {
    const Expected<bool> paused = parse_pause_body(body);
    if (!paused) {
      reply_error(response, 400, paused.error());
      return;
    }
    reply_version(response, app.set_paused(*paused));
  });

  add_action(server, "/api/overlay", [&app](std::string_view body, Response& response) {
    const Expected<OverlayRequest> overlay = parse_overlay_body(body);
    if (!overlay) {
      reply_error(response, 400, overlay.error());
      return;
    }
    reply_overlay(response, overlay->id, app.act_on_overlay(overlay->id, overlay->action));
  });

  add_event_stream(server, app, streams, timing);
  add_wrong_method_replies(server);
}

}  // namespace tvremote
