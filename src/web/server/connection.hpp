#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <list>
#include <optional>

#include "web/server/server_core.hpp"
#include "web/web_message.hpp"

namespace tvremote::server {

// One client's connection, from its accept to its close; counted among the core's open
// connections while it lives.
class Connection {
 public:
  Connection(ServerCore& core, Tcp::socket socket);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  boost::beast::tcp_stream& stream() { return stream_; }
  const WebServerLimits& limits() const { return core_.limits(); }

  // What the connection waits for from its client; none while the server works on a request
  // or writes an answer.
  void set_waiting(std::optional<ClientWait> wait);
  // Waits among the refused ones, closing the oldest of them beyond their bound.
  void linger();
  // Makes room for a new connection: this one no longer counts, and its coroutine ends.
  void evict();

 private:
  ServerCore& core_;
  boost::beast::tcp_stream stream_;
  std::optional<ClientWait> waiting_;
  bool counted_ = true;
  ServerCore::WaitPlace place_;
};

// Reads requests from `socket` and answers them, one at a time, until the connection is to end
// or becomes an event stream.
asio::awaitable<void> serve_connection(ServerCore& core, Tcp::socket socket);

// Writes one answer within the write deadline; false when the client is gone. An answer that
// ends the connection shuts the sending side, so the client reads it whole before the end.
asio::awaitable<bool> write_response(Connection& connection, const WebResponse& response,
                                     bool keep_alive);

}  // namespace tvremote::server
