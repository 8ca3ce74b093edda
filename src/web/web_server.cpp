/*
 * Serves the page and its API through an httplib server. The port is bound first and the object is
 * built only if that worked, so a caller gets either a running server or an Error. The constructor
 * puts the guard in front, adds the routes and hands the server to its listener last. A request
 * passes the guard before a route sees it, and an error answer with no body gets one here.
 * Stopping ends the event streams first, then the listener.
 */
#include "web/web_server.hpp"

#include <httplib.h>

#include <csignal>

#include "web/routes.hpp"

namespace tvremote {
namespace {

// Idle keep-alive connections hold a pool thread; they are let go soon.
constexpr time_t kKeepAliveSeconds = 2;
constexpr time_t kReadWriteSeconds = 5;

std::string_view status_message(int status) {
  switch (status) {
    case 400:
      return "bad request";
    case 404:
      return "not found";
    case 413:
      return "the request body is larger than 64 KiB";
    case 500:
      return "internal error";
    default:
      return "request failed";
  }
}

void configure(httplib::Server& server, const WebServerOptions& options) {
  const std::size_t threads = options.threads;
  // The server calls this later, when it starts listening, and owns the pool it gets; the count is
  // captured by value so the factory does not depend on `options` still being there.
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // An answer goes out in more than one write; without this, a kept-alive connection waits
  // for the peer's delayed acknowledgement between them.
  server.set_tcp_nodelay(true);
  server.set_keep_alive_timeout(kKeepAliveSeconds);
  server.set_read_timeout(kReadWriteSeconds, 0);
  server.set_write_timeout(kReadWriteSeconds, 0);
  server.set_payload_max_length(kMaxRequestBody);
  server.set_default_headers({
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Referrer-Policy", "no-referrer"},
      {"Content-Security-Policy",
       "default-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'"},
  });
  // Only an empty body is filled in, so a more exact error text written earlier is kept.
  server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty())
      reply_error(response, response.status, status_message(response.status));
  });
  // The exception's own text is not passed on to the client.
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        reply_error(response, 500, "internal error");
      });
}

// The address the start line shows: a wildcard address is opened through loopback.
std::string openable_host(const ListenAddress& bound) {
  if (bound.host == "0.0.0.0") return "127.0.0.1";
  if (bound.host == "::") return "[::1]";
  return bound.url_host();
}

}  // namespace

Expected<std::unique_ptr<WebServer>> WebServer::start(AppGateway& app, const ListenAddress& listen,
                                                      AccessToken token, WebServerOptions options) {
  // A page that leaves mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  auto server = std::make_unique<httplib::Server>();
  configure(*server, options);
  int port = listen.port;
  if (listen.port == 0) {
    port = server->bind_to_any_port(listen.host);
  } else if (!server->bind_to_port(listen.host, listen.port)) {
    port = -1;
  }
  if (port <= 0) {
    return Error{"cannot listen on " + listen.to_string() +
                 ": the port is in use or the address is not one of this machine's"};
  }
  ListenAddress bound{listen.host, static_cast<std::uint16_t>(port)};
  return std::unique_ptr<WebServer>(
      new WebServer(app, std::move(bound), std::move(token), options, std::move(server)));
}

// token_ must take its copy before the token is moved into guard_, and guard_ is given the bound_
// member, so both are declared ahead of it.
WebServer::WebServer(AppGateway& app, ListenAddress bound, AccessToken token,
                     WebServerOptions options, std::unique_ptr<httplib::Server> server)
    : app_(app),
      bound_(std::move(bound)),
      token_(token),
      guard_(std::move(token), bound_),
      options_(options),
      streams_(options.max_event_streams),
      server_(std::move(server)) {
  server_->set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        const httplib::Server::HandlerResponse verdict = guard_request(guard_, request, response);
        // The order of these tests matters: a refused request never reaches the exchange and so
        // does not use up the first visit. Of several requests at once, only one sees false, which
        // keeps the callback to a single call.
        if (verdict == httplib::Server::HandlerResponse::Unhandled && !visited_.exchange(true) &&
            options_.on_first_visit) {
          options_.on_first_visit();
        }
        return verdict;
      });
  add_page_routes(*server_);
  add_api_routes(*server_, app_, streams_, options_.event_timing);
  // Last, so that every handler is in place before the server begins to take requests.
  listener_.emplace(*server_);
}

WebServer::~WebServer() {
  stop();
}

std::string WebServer::page_url() const {
  return "http://" + openable_host(bound_) + ":" + std::to_string(bound_.port) +
         "/?token=" + token_.value();
}

bool WebServer::wait_until_pages_told_quit(std::chrono::milliseconds timeout) {
  return streams_.wait_until_all_told_quit(timeout);
}

void WebServer::stop() {
  // An open event stream holds a pool thread, so the streams end first; otherwise the listener's
  // shutdown could wait on them. On a repeated call the listener is already empty and its reset
  // does nothing.
  streams_.stop();
  listener_.reset();
}

}  // namespace tvremote
