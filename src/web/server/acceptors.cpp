#include "web/server/acceptors.hpp"

#include <algorithm>
#include <array>
#include <boost/asio/ip/v6_only.hpp>
#include <cctype>

namespace tvremote::server {
namespace {

// With port 0 the second loopback address may find the first one's port taken; a new pair
// is tried this many times in all.
constexpr int kPortTries = 5;

// Opens, binds and listens on `endpoint`; on failure the acceptor is left closed.
ErrorCode open_acceptor(Tcp::acceptor& acceptor, const Tcp::endpoint& endpoint, bool v6_only) {
  ErrorCode error;
  acceptor.open(endpoint.protocol(), error);
  if (error) return error;
  // The v6 half of a loopback pair holds ::1 alone; the v4 half has a socket of its own.
  if (v6_only) acceptor.set_option(asio::ip::v6_only(true), error);
  // Lets a restarted app take its port while old connections linger in TIME_WAIT; it does not
  // let two listeners share a port (SO_REUSEPORT would, and is never set).
  if (!error) acceptor.set_option(Tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  // As long as the kernel allows, so that a burst of reconnecting pages waits in the queue
  // instead of being refused.
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    ErrorCode ignored;
    acceptor.close(ignored);
  }
  return error;
}

std::string failure(const std::string& where, std::uint16_t port, const ErrorCode& error) {
  std::string why = error.message();
  if (error == asio::error::address_in_use) {
    why = "the port " + std::to_string(port) + " is in use (another tvremote?)";
  } else if (error == boost::system::errc::address_not_available) {
    why = "the address is not one of this machine's";
  }
  return "cannot listen on " + where + ": " + why;
}

std::string endpoint_text(const Tcp::endpoint& endpoint) {
  return ListenAddress{endpoint.address().to_string(), endpoint.port()}.to_string();
}

// A machine without IPv6, or whose loopback has no ::1, has no such half for anyone to take.
bool lacks_address(const ErrorCode& error) {
  return error == asio::error::address_family_not_supported ||
         error == boost::system::errc::address_not_available;
}

using Bound = Expected<std::list<Tcp::acceptor>>;

Bound bind_loopbacks(asio::io_context& io, const ListenAddress& listen) {
  const std::array<asio::ip::address, 2> loopbacks{asio::ip::address_v4::loopback(),
                                                   asio::ip::address_v6::loopback()};
  for (int tries = 1;; ++tries) {
    std::list<Tcp::acceptor> acceptors;
    std::uint16_t port = listen.port;
    bool taken_port = false;
    for (const asio::ip::address& address : loopbacks) {
      const Tcp::endpoint endpoint(address, port);
      Tcp::acceptor& acceptor = acceptors.emplace_back(io);
      const ErrorCode error = open_acceptor(acceptor, endpoint, address.is_v6());
      if (error && address.is_v6() && lacks_address(error)) {
        acceptors.pop_back();
        continue;
      }
      if (error == asio::error::address_in_use && listen.port == 0 && acceptors.size() > 1 &&
          tries < kPortTries) {
        taken_port = true;
        break;
      }
      if (error) {
        return Error{
            failure(listen.to_string() + " (" + endpoint_text(endpoint) + ")", port, error)};
      }
      port = acceptor.local_endpoint().port();
    }
    if (!taken_port) return acceptors;
  }
}

bool is_localhost(std::string_view host) {
  return std::ranges::equal(host, std::string_view("localhost"),
                            [](unsigned char a, char b) { return std::tolower(a) == b; });
}

Bound bind_listen(asio::io_context& io, const ListenAddress& listen) {
  if (is_localhost(listen.host)) return bind_loopbacks(io, listen);
  ErrorCode error;
  Tcp::resolver resolver(io);
  const auto endpoints =
      resolver.resolve(listen.host, std::to_string(listen.port),
                       Tcp::resolver::passive | Tcp::resolver::numeric_service, error);
  if (error) return Error{"cannot listen on " + listen.to_string() + ": " + error.message()};
  // The first address of the name that binds is the server's.
  for (const auto& entry : endpoints) {
    std::list<Tcp::acceptor> acceptors;
    error = open_acceptor(acceptors.emplace_back(io), entry.endpoint(), false);
    if (!error) return acceptors;
  }
  return Error{failure(listen.to_string(), listen.port, error)};
}

}  // namespace

std::optional<std::string> bind_acceptors(ServerCore& core, const ListenAddress& listen) {
  Bound bound = bind_listen(core.io(), listen);
  if (!bound) return bound.error();
  core.take_acceptors(std::move(bound.value()), listen.host);
  return std::nullopt;
}

std::optional<std::string> listen_problem(const ListenAddress& listen) {
  asio::io_context io;
  const Bound bound = bind_listen(io, listen);
  if (!bound) return bound.error();
  return std::nullopt;
}

}  // namespace tvremote::server
