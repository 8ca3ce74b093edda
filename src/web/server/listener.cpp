#include "web/server/listener.hpp"

// GCC 12 pairs the coroutine frames' own operator delete (Asio's) with the global operator new
// and warns about a mismatch that is not there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "web/server/connection.hpp"

namespace tvremote::server {
namespace {

// After a failed accept (no file descriptor left), the next try waits this long.
constexpr auto kAcceptRetry = std::chrono::milliseconds(50);

// Closes the connection that costs least to lose, in the order of ClientWait.
bool make_room(ServerCore& core) {
  if (core.open_connections < core.options.limits.max_connections) return true;
  for (std::list<Connection*>& waiting : core.waiting) {
    if (waiting.empty()) continue;
    waiting.front()->evict();
    return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> bind_listener(ServerCore& core, const ListenAddress& listen) {
  ErrorCode error;
  Tcp::acceptor& acceptor = core.acceptor;
  Tcp::resolver resolver(core.io);
  const auto endpoints =
      resolver.resolve(listen.host, std::to_string(listen.port),
                       Tcp::resolver::passive | Tcp::resolver::numeric_service, error);
  if (error) return "cannot listen on " + listen.to_string() + ": " + error.message();
  for (const auto& entry : endpoints) {
    acceptor.close(error);
    acceptor.open(entry.endpoint().protocol(), error);
    if (error) continue;
    // Lets a restarted app take its port while old connections linger in TIME_WAIT; it does not
    // let two listeners share a port (SO_REUSEPORT would, and is never set).
    acceptor.set_option(Tcp::acceptor::reuse_address(true), error);
    acceptor.bind(entry.endpoint(), error);
    if (error) continue;
    // As long as the kernel allows, so that a burst of reconnecting pages waits in the queue
    // instead of being refused.
    acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) continue;
    core.bound = ListenAddress{listen.host, acceptor.local_endpoint().port()};
    core.guard.emplace(core.token, core.bound);
    return std::nullopt;
  }
  std::string why = error.message();
  if (error == asio::error::address_in_use) {
    why = "the port " + std::to_string(listen.port) + " is in use (another tvremote?)";
  } else if (error == boost::system::errc::address_not_available) {
    why = "the address is not one of this machine's";
  }
  return "cannot listen on " + listen.to_string() + ": " + why;
}

asio::awaitable<void> accept_connections(ServerCore& core) {
  asio::steady_timer retry(core.io);
  while (true) {
    ErrorCode error;
    Tcp::socket socket = co_await core.acceptor.async_accept(with(error));
    if (error == asio::error::operation_aborted) co_return;
    if (error) {
      co_await sleep_until(retry, SteadyClock::now() + kAcceptRetry);
      continue;
    }
    if (!make_room(core)) continue;  // the socket closes here
    // An answer goes out in more than one write; without this, a kept-alive connection waits
    // for the peer's delayed acknowledgement between them.
    socket.set_option(Tcp::no_delay(true), error);
    asio::co_spawn(core.io, serve_connection(core, std::move(socket)), asio::detached);
  }
}

}  // namespace tvremote::server

#pragma GCC diagnostic pop
