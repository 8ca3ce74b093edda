#include "web/server/connection.hpp"

#include <array>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/read_size.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "web/routes.hpp"
#include "web/server/app_answers.hpp"
#include "web/server/event_stream_writer.hpp"

namespace tvremote::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;

// The head, and the start of a body, fit in the read buffer; a chunk header that does not (a
// chunk extension without end) fails the read instead of growing it.
constexpr std::size_t kReadBufferBytes = 32 * 1024;
// How long a refused client's further bytes are read and dropped before the connection closes.
constexpr auto kLingerTime = std::chrono::milliseconds(500);
// At most this many refused connections linger; a newer refusal closes the oldest. A flood of
// clients without the token then holds a bounded share of the connections.
constexpr std::size_t kMaxLingering = 64;
// At most this much is read at once, as Beast's own reads do.
constexpr std::size_t kReadChunk = 64 * 1024;

using Parser = http::request_parser<http::string_body>;

// A request read whole and let through by the guard.
struct ReadRequest {
  WebRequest request;
  bool keep_alive = false;
};

std::string field_text(const http::request<http::string_body>& request, http::field name) {
  const auto found = request.find(name);
  return found == request.end() ? std::string() : std::string(found->value());
}

WebRequest request_of(http::request<http::string_body>& message) {
  WebRequest request;
  request.method = std::string(message.method_string());
  const std::string_view target(message.target().data(), message.target().size());
  const std::size_t question = target.find('?');
  request.path = std::string(target.substr(0, question));
  if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
  request.host = field_text(message, http::field::host);
  request.host_headers = message.count(http::field::host);
  request.origin = field_text(message, http::field::origin);
  request.origin_headers = message.count(http::field::origin);
  request.authorization = field_text(message, http::field::authorization);
  request.authorization_headers = message.count(http::field::authorization);
  request.body = std::move(message.body());
  return request;
}

// The answer to a request that could not be read whole; the connection closes after it.
std::optional<WebResponse> refusal_of_unreadable(const ErrorCode& error,
                                                 const WebServerLimits& limits) {
  WebResponse response;
  if (error == http::error::header_limit) {
    response = error_response(431, "the request head is larger than " +
                                       std::to_string(limits.max_header_bytes / 1024) + " KiB");
  } else if (error == http::error::body_limit) {
    response = error_response(413, "the request body is larger than " +
                                       std::to_string(limits.max_body_bytes / 1024) + " KiB");
  } else if (error == http::error::buffer_overflow) {
    response = error_response(400, "a line of the request is too long");
  } else if (error.category() == make_error_code(http::error::end_of_stream).category() &&
             error != http::error::end_of_stream && error != http::error::partial_message) {
    response = error_response(400, "the request is malformed: " + error.message());
  } else {
    // The client left or took too long: there is nobody to answer.
    return std::nullopt;
  }
  response.close = true;
  return response;
}

asio::awaitable<void> refuse(Connection& connection, const WebResponse& refusal) {
  WebResponse closing = refusal;
  closing.close = true;
  if (!co_await write_response(connection, closing, false)) co_return;
  // What the client still sends is read and dropped for a moment before the close: closing
  // with unread bytes resets the connection, and the client would lose the answer.
  connection.linger();
  connection.expires_after(kLingerTime);
  std::array<char, 4096> scratch{};
  ErrorCode error;
  while (!error) co_await connection.read_some(asio::buffer(scratch), error);
}

// Sends a refusal of an unreadable request, when there is someone to send it to: its head
// alone when the request was a HEAD, as far as its first line was read.
asio::awaitable<void> refuse_unreadable(Connection& connection, const ErrorCode& error,
                                        const Parser& parser) {
  if (auto refusal = refusal_of_unreadable(error, connection.limits())) {
    refusal->head_only = parser.get().method() == http::verb::head;
    co_await refuse(connection, *refusal);
  }
}

// Reads into `buffer` and feeds `parser` until it has the head (`head_only`) or the whole
// request, as Beast's reads do, with their errors: a full buffer, a client that ended early.
asio::awaitable<ErrorCode> read_into(Connection& connection, beast::flat_buffer& buffer,
                                     Parser& parser, bool head_only) {
  parser.eager(!head_only);
  ErrorCode error;
  while (!(head_only ? parser.is_header_done() : parser.is_done())) {
    if (buffer.size() > 0) {
      const std::size_t used = parser.put(buffer.data(), error);
      buffer.consume(used);
      if (error && error != http::error::need_more) co_return error;
      if (!error && used > 0) continue;
      error = {};
    }
    const std::size_t room = beast::read_size(buffer, kReadChunk);
    if (room == 0) co_return http::error::buffer_overflow;
    const std::size_t got = co_await connection.read_some(buffer.prepare(room), error);
    if (error == asio::error::eof) {
      if (!parser.got_some()) co_return http::error::end_of_stream;
      error = {};
      parser.put_eof(error);
      co_return error;
    }
    if (error) co_return error;
    buffer.commit(got);
  }
  co_return error;
}

// The next request, or nothing when the connection is to end (any refusal has been sent).
// `first`: the connection's first request.
asio::awaitable<std::optional<ReadRequest>> read_request(ServerCore& core, Connection& connection,
                                                         beast::flat_buffer& buffer, bool first) {
  const WebServerLimits& limits = connection.limits();
  connection.set_waiting(ClientWait::Head);
  ErrorCode error;
  // A new connection has the head deadline from its start, so one that sends nothing is not
  // held for as long as a kept-alive one between requests.
  if (first) connection.expires_after(limits.head_deadline);
  if (buffer.size() == 0) {
    if (!first) connection.expires_after(limits.idle_timeout);
    const std::size_t got = co_await connection.read_some(buffer.prepare(4096), error);
    if (error) co_return std::nullopt;
    buffer.commit(got);
  }
  Parser parser;
  parser.header_limit(static_cast<std::uint32_t>(limits.max_header_bytes));
  parser.body_limit(limits.max_body_bytes);
  if (!first) connection.expires_after(limits.head_deadline);
  error = co_await read_into(connection, buffer, parser, true);
  if (error) {
    co_await refuse_unreadable(connection, error, parser);
    co_return std::nullopt;
  }
  connection.set_waiting(std::nullopt);

  ReadRequest read{request_of(parser.get()), parser.get().keep_alive()};
  GuardResult guard = guard_request(core.guard(), read.request);
  if (guard.refusal) {
    // Refused on its head: the body, whatever it is, is never read.
    co_await refuse(connection, *guard.refusal);
    co_return std::nullopt;
  }
  core.count_visit();
  if (parser.is_done()) co_return read;
  if (parser.content_length() && *parser.content_length() > limits.max_body_bytes) {
    co_await refuse_unreadable(connection, http::error::body_limit, parser);
    co_return std::nullopt;
  }
  if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    connection.expires_after(limits.write_deadline);
    const std::array<asio::const_buffer, 1> buffers{asio::buffer(kContinue)};
    if (co_await connection.write_all(buffers)) co_return std::nullopt;
  }
  connection.expires_after(limits.body_deadline);
  connection.set_waiting(ClientWait::Body);
  error = co_await read_into(connection, buffer, parser, false);
  connection.set_waiting(std::nullopt);
  if (error) {
    co_await refuse_unreadable(connection, error, parser);
    co_return std::nullopt;
  }
  read.request.body = std::move(parser.get().body());
  co_return read;
}

Routed route_safely(const WebRequest& request, WebGateway& app, const ServerFacts& facts) {
  try {
    return route_request(request, app, facts);
  } catch (const std::exception&) {
    return error_response(500, "internal error");
  }
}

}  // namespace

Connection::Connection(ServerCore& core, Tcp::socket socket)
    : core_(core), socket_(std::move(socket)), deadline_(core.deadlines(), *this) {
  core_.count_connection();
  ErrorCode ignored;
  socket_.non_blocking(true, ignored);
}

Connection::~Connection() {
  set_waiting(std::nullopt);
  if (counted_) core_.uncount_connection();
}

void Connection::set_waiting(std::optional<ClientWait> wait) {
  if (wait == waiting_) return;
  if (waiting_) core_.leave_wait(*waiting_, place_);
  waiting_ = wait;
  if (wait) place_ = core_.wait_on_client(*this, *wait);
}

void Connection::linger() {
  set_waiting(ClientWait::Lingering);
  core_.bound_lingering(kMaxLingering);
}

void Connection::evict() {
  set_waiting(std::nullopt);
  counted_ = false;
  core_.uncount_connection();
  ErrorCode ignored;
  socket_.close(ignored);
}

void Connection::expire() {
  timed_out_ = true;
  ErrorCode ignored;
  socket_.cancel(ignored);
}

asio::awaitable<std::size_t> Connection::read_some(asio::mutable_buffer into, ErrorCode& error) {
  if (out_of_time()) {
    error = asio::error::timed_out;
    co_return 0;
  }
  deadline_.set(deadline_at_);
  const std::size_t got = co_await socket_.async_read_some(into, with(error));
  deadline_.clear();
  if (timed_out_) error = asio::error::timed_out;
  co_return got;
}

asio::awaitable<ErrorCode> Connection::write_all(std::span<const asio::const_buffer> buffers) {
  ErrorCode error;
  const std::size_t sent = socket_.write_some(buffers, error);
  if (error && error != asio::error::would_block) co_return error;
  if (sent == asio::buffer_size(buffers)) co_return ErrorCode{};
  // The client reads slowly: the rest goes out as it reads, within the deadline.
  const std::vector<asio::const_buffer> rest = bytes_after(buffers, sent);
  if (out_of_time()) co_return asio::error::timed_out;
  deadline_.set(deadline_at_);
  co_await asio::async_write(socket_, rest, with(error));
  deadline_.clear();
  if (timed_out_) error = asio::error::timed_out;
  co_return error;
}

asio::awaitable<void> serve_connection(ServerCore& core, Tcp::socket socket) {
  Connection connection(core, std::move(socket));
  beast::flat_buffer buffer(kReadBufferBytes);
  for (bool first = true;; first = false) {
    std::optional<ReadRequest> read = co_await read_request(core, connection, buffer, first);
    if (!read) co_return;
    Routed routed = route_safely(read->request, core.app(), core.facts());
    if (std::holds_alternative<EventsOpen>(routed)) {
      if (core.streams().try_open()) {
        WebResponse head = event_stream_head();
        co_await run_event_stream(core, connection, std::move(head));
        co_return;
      }
      routed = error_response(503, "too many open pages");
    }
    const ServerCore::AnswerOwed owed(core);
    WebResponse response = co_await answer(core, std::move(routed));
    if (!co_await write_response(connection, response, read->keep_alive) || !read->keep_alive ||
        response.close) {
      co_return;
    }
  }
}

std::vector<asio::const_buffer> bytes_after(std::span<const asio::const_buffer> buffers,
                                            std::size_t skip) {
  std::vector<asio::const_buffer> rest;
  for (const asio::const_buffer& buffer : buffers) {
    if (skip >= buffer.size()) {
      skip -= buffer.size();
      continue;
    }
    rest.push_back(buffer + skip);
    skip = 0;
  }
  return rest;
}

asio::awaitable<bool> write_response(Connection& connection, const WebResponse& response,
                                     bool keep_alive) {
  const std::string head = response_head(response, keep_alive);
  const std::string_view body = response.head_only ? std::string_view() : response.body();
  const std::array<asio::const_buffer, 2> buffers{asio::buffer(head), asio::buffer(body)};
  connection.expires_after(connection.limits().write_deadline);
  ErrorCode error = co_await connection.write_all(buffers);
  if (!error && !response.open_ended && (!keep_alive || response.close)) {
    // The client reads the whole answer before it sees the end.
    connection.socket().shutdown(Tcp::socket::shutdown_send, error);
  }
  co_return !error;
}

}  // namespace tvremote::server
