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

}  // namespace

asio::awaitable<void> accept_connections(ServerCore& core, Tcp::acceptor& acceptor) {
  asio::steady_timer retry(core.io());
  while (true) {
    ErrorCode error;
    Tcp::socket socket = co_await acceptor.async_accept(with(error));
    if (error == asio::error::operation_aborted) co_return;
    if (error) {
      co_await sleep_until(retry, SteadyClock::now() + kAcceptRetry);
      continue;
    }
    if (!core.make_room()) continue;  // the socket closes here
    // An answer goes out in more than one write; without this, a kept-alive connection waits
    // for the peer's delayed acknowledgement between them.
    socket.set_option(Tcp::no_delay(true), error);
    asio::co_spawn(core.io(), serve_connection(core, std::move(socket)), asio::detached);
  }
}

}  // namespace tvremote::server

#pragma GCC diagnostic pop
