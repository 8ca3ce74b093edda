#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/expected.hpp"
#include "web/access_guard.hpp"
#include "web/access_token.hpp"
#include "web/listen_address.hpp"
#include "web/setup_info.hpp"
#include "web/web_gateway.hpp"

namespace tvremote {

inline constexpr std::size_t kMaxRequestBody = 64 * 1024;

// What one client may take of the server. Whatever a client does, it holds at most one
// connection's buffers for at most these times.
struct WebServerLimits {
  std::size_t max_header_bytes = 16 * 1024;      // 431 beyond
  std::size_t max_body_bytes = kMaxRequestBody;  // 413 beyond, chunked or not
  // From a request's first byte to the end of its head; then the connection closes.
  std::chrono::milliseconds head_deadline{10'000};
  // A kept-alive connection that sends no request for this long is closed.
  std::chrono::milliseconds idle_timeout{60'000};
  // From the end of the head to the end of the body.
  std::chrono::milliseconds body_deadline{10'000};
  // For one answer, or one batch of events, to be taken by the client.
  std::chrono::milliseconds write_deadline{10'000};
  // A comment line on an event stream after this much silence, so that proxies keep it open.
  std::chrono::milliseconds keep_alive_comment{10'000};
  // More connections than this close one that waits on its client: the oldest refused one
  // still lingering, else the oldest still sending its body, else the oldest idle between
  // requests; or the new one when none waits.
  std::size_t max_connections = 512;
  // More event streams are refused with 503.
  std::size_t max_event_streams = 256;
};

struct WebServerOptions {
  WebServerLimits limits;
  // Called once, on the server's thread, when the first request that carries the token arrives.
  std::function<void()> on_first_visit;
  // The server gets no thread of its own: the thread that calls run_one_until() serves (the
  // app's main thread, between its frames, so that an action crosses no thread).
  bool run_by_caller = false;
  // What the machine is known by: the Host check serves these names and addresses, and the
  // page's "Open on your phone" names the addresses. None: loopback and the listen address only.
  MachineNames machine;
  // What the page tells beside the phone about the emitter.
  EmitterState emitter;
};

// The HTTP server of the web page and its API, on one thread that waits on every connection at
// once and never blocks (its own, or the caller's): snapshots come published by the app, actions
// are handed to it and answered when it answers. It reaches the app only through `app`, which
// must outlive it.
class WebServer {
 public:
  using Deadline = std::optional<std::chrono::steady_clock::time_point>;

  // Binds `listen` (port 0: a free port) for this instance alone and starts serving. An Error
  // says why the address could not be bound (a port in use among them).
  static Expected<std::unique_ptr<WebServer>> start(WebGateway& app, const ListenAddress& listen,
                                                    AccessToken token,
                                                    WebServerOptions options = {});
  // Binds `listen` as start() would and lets it go at once, or says why start() could not bind
  // it now (the port in use, say).
  static Expected<void> try_listen(const ListenAddress& listen);
  // Stops serving and joins the server's thread, if it has one.
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // As bound: the real port when 0 was asked for.
  const ListenAddress& address() const;
  // The address to open, token included: "http://127.0.0.1:8080/#token=…".
  std::string page_url() const;
  // The same without its token: "http://HOST:PORT".
  std::string page_address() const;

  // Blocks until every request read so far has had its answer written (or its client left), or
  // `timeout` passes; true when all had. Once the app has ended, what it still owed is answered
  // at once, so a client is answered rather than cut off when the server stops. Run by the
  // caller, it serves meanwhile.
  bool wait_until_answered(std::chrono::milliseconds timeout);

  // Blocks until every open page has been told, over its event stream, that the app quit, or
  // `timeout` passes. True when every page was told. Run by the caller, it serves meanwhile.
  bool wait_until_pages_told_quit(std::chrono::milliseconds timeout);

  // Run by the caller, on the one thread that serves: runs the server's handlers until one has
  // run, interrupt() was called or `deadline` passed (none: no limit).
  void run_one_until(Deadline deadline);
  // Run by the caller: runs, without blocking, what the caller's own thread handed to the server
  // since the last run (an answer, news for the streams); what the sockets brought is read by
  // the next run_one_until(), which runs that work first, too.
  void run_ready();
  // Any thread: makes the run_one_until() that runs, or else the next one, return soon. On the
  // caller's own thread it does nothing: there it runs in no wait but from inside a handler,
  // whose end ends the run, and the caller looks at its own work before it next waits.
  void interrupt();

  // Idempotent; any thread, or when run by the caller, its serving thread between runs. Returns
  // at once, whatever the clients do: every connection is dropped where it is.
  void stop();

 private:
  class Impl;
  explicit WebServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tvremote
