#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/expected.hpp"
#include "web/access_guard.hpp"
#include "web/access_token.hpp"
#include "web/app_gateway.hpp"
#include "web/event_stream.hpp"
#include "web/listen_address.hpp"
#include "web/server_thread.hpp"

namespace httplib {
class Server;
}

namespace tvremote {

inline constexpr std::size_t kMaxRequestBody = 64 * 1024;

struct WebServerOptions {
  // Every open page holds one thread for its event stream, plus one while a request of it
  // runs; requests beyond the pool wait for a free thread.
  std::size_t threads = 64;
  // More event streams than this are refused (503), so pages can never take every thread.
  std::size_t max_event_streams = 48;
  EventStreamTiming event_timing;
  // Called once, on a server thread, when the first request that carries the token arrives.
  std::function<void()> on_first_visit;
};

// The HTTP server of the web page and its API, on threads of its own. It reaches the app only
// through `app`, which must outlive it.
class WebServer {
 public:
  // Binds `listen` (port 0: a free port) and starts serving. An Error says why the address
  // could not be bound.
  static Expected<std::unique_ptr<WebServer>> start(AppGateway& app, const ListenAddress& listen,
                                                    AccessToken token,
                                                    WebServerOptions options = {});
  // Stops serving and joins every thread of the server.
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // As bound: the real port when 0 was asked for.
  const ListenAddress& address() const { return bound_; }
  // The address to open, token included: "http://127.0.0.1:8080/?token=…".
  std::string page_url() const;

  // Blocks until every open page has been told, over its event stream, that the app quit, or
  // `timeout` passes. True when every page was told.
  bool wait_until_pages_told_quit(std::chrono::milliseconds timeout);

  // Any thread; idempotent.
  void stop();

 private:
  WebServer(AppGateway& app, ListenAddress bound, AccessToken token, WebServerOptions options,
            std::unique_ptr<httplib::Server> server);

  AppGateway& app_;
  ListenAddress bound_;
  AccessToken token_;
  AccessGuard guard_;
  WebServerOptions options_;
  StreamRegistry streams_;
  std::atomic<bool> visited_{false};
  std::unique_ptr<httplib::Server> server_;
  std::optional<ServerThread> listener_;
};

}  // namespace tvremote
