#pragma once

// Boost 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>
//
#include <array>
#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include "web/access_guard.hpp"
#include "web/access_token.hpp"
#include "web/event_stream.hpp"
#include "web/listen_address.hpp"
#include "web/routes.hpp"
#include "web/server/web_server.hpp"
#include "web/web_gateway.hpp"

// The parts of the web server: the listener, each connection, the event streams and the answers
// that come from the app. All of it runs on the server's one thread unless a comment says
// otherwise. Internal to src/web/server.
namespace tvremote::server {

namespace asio = boost::asio;
using Tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;
using SteadyClock = std::chrono::steady_clock;

// Awaits without throwing: the outcome lands in `error`.
inline auto with(ErrorCode& error) {
  return asio::redirect_error(asio::use_awaitable, error);
}

// Waits until the timer is cancelled (a wake-up) or `deadline` passes.
asio::awaitable<void> sleep_until(asio::steady_timer& timer, SteadyClock::time_point deadline);

// Other threads reach the server's thread through this; once closed (the server stopping), what
// they post is dropped, so a late answer from the app never reaches a server that is gone.
class Inbox {
 public:
  explicit Inbox(asio::io_context& io) : io_(&io) {}
  void post(std::function<void()> task);
  void close();

 private:
  std::mutex mutex_;
  asio::io_context* io_;
};

class Connection;
struct LiveStream;

// What a connection is waiting for from its client, in the order connections are closed to make
// room for a new one: a refused one lingering costs nobody an answer, one trickling its body is
// likelier hostile than a page between two requests.
enum class ClientWait { Lingering, Body, Head };
inline constexpr std::size_t kClientWaits = 3;

// What the parts of the server share.
struct ServerCore {
  ServerCore(WebGateway& gateway, AccessToken access_token, WebServerOptions server_options)
      : app(gateway),
        token(std::move(access_token)),
        options(std::move(server_options)),
        streams(options.limits.max_event_streams) {}

  // Any thread: the first request that carries the token calls on_first_visit, once.
  void count_visit();

  WebGateway& app;
  AccessToken token;
  WebServerOptions options;
  ListenAddress bound;
  std::optional<AccessGuard> guard;  // once bound
  ServerFacts facts;                 // once bound
  StreamRegistry streams;
  std::atomic<bool> visited{false};
  std::size_t open_connections = 0;
  // The connections waiting on their client, by what they wait for, oldest first.
  std::array<std::list<Connection*>, kClientWaits> waiting;
  // Requests waiting for the first snapshot, woken at every new one.
  std::list<asio::steady_timer*> snapshot_waiters;
  std::list<LiveStream*> live_streams;
  // Declared after what the coroutines use, so destroyed before it: destroying the context ends
  // the coroutines still suspended, whose frames refer to the members above.
  asio::io_context io{1};
  std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>(io);
  std::list<Tcp::acceptor> acceptors;  // once bound; one per address the server holds
};

// Registers a timer among the snapshot waiters for its own lifetime.
class SnapshotWaiter {
 public:
  SnapshotWaiter(ServerCore& core, asio::steady_timer& timer)
      : core_(core), place_(core.snapshot_waiters.insert(core.snapshot_waiters.end(), &timer)) {}
  ~SnapshotWaiter() { core_.snapshot_waiters.erase(place_); }
  SnapshotWaiter(const SnapshotWaiter&) = delete;
  SnapshotWaiter& operator=(const SnapshotWaiter&) = delete;

 private:
  ServerCore& core_;
  std::list<asio::steady_timer*>::iterator place_;
};

}  // namespace tvremote::server
