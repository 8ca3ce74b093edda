#pragma once

#include <list>
#include <optional>
#include <span>
#include <vector>

#include "web/server/server_core.hpp"
#include "web/web_message.hpp"

namespace tvremote::server {

// One client's connection, from its accept to its close; counted among the core's open
// connections while it lives. Its socket never blocks: a write goes out at once as far as the
// socket takes it, and only what is left, or a read, waits, within the deadline.
class Connection final : public Expiring {
 public:
  Connection(ServerCore& core, Tcp::socket socket);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Tcp::socket& socket() { return socket_; }
  const WebServerLimits& limits() const { return core_.limits(); }

  // The reads and writes from now on end in a timeout once `timeout` has passed.
  void expires_after(std::chrono::milliseconds timeout) {
    deadline_at_ = SteadyClock::now() + timeout;
  }
  // What the client sends next, at least a byte; 0 and the error when it ended or the deadline
  // passed.
  asio::awaitable<std::size_t> read_some(asio::mutable_buffer into, ErrorCode& error);
  // All of `buffers`; the error when the client is gone or did not take it all by the deadline.
  asio::awaitable<ErrorCode> write_all(std::span<const asio::const_buffer> buffers);

  // What the connection waits for from its client; none while the server works on a request
  // or writes an answer.
  void set_waiting(std::optional<ClientWait> wait);
  // Waits among the refused ones, closing the oldest of them beyond their bound.
  void linger();
  // Makes room for a new connection: this one no longer counts, and its coroutine ends.
  void evict();

 private:
  // The deadline passed while a read or write waited: it ends in a timeout.
  void expire() override;
  bool out_of_time() const { return timed_out_ || SteadyClock::now() >= deadline_at_; }

  ServerCore& core_;
  Tcp::socket socket_;
  SteadyClock::time_point deadline_at_ = SteadyClock::time_point::max();
  Deadline deadline_;
  bool timed_out_ = false;
  std::optional<ClientWait> waiting_;
  bool counted_ = true;
  ServerCore::WaitPlace place_;
};

// Reads requests from `socket` and answers them, one at a time, until the connection is to end
// or becomes an event stream.
asio::awaitable<void> serve_connection(ServerCore& core, Tcp::socket socket);

// What is left of `buffers` once their first `skip` bytes are gone.
std::vector<asio::const_buffer> bytes_after(std::span<const asio::const_buffer> buffers,
                                            std::size_t skip);

// Writes one answer within the write deadline; false when the client is gone. An answer that
// ends the connection shuts the sending side, so the client reads it whole before the end.
asio::awaitable<bool> write_response(Connection& connection, const WebResponse& response,
                                     bool keep_alive);

}  // namespace tvremote::server
