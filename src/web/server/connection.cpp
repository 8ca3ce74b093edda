#include "web/server/connection.hpp"

// GCC 12 pairs the coroutine frames' own operator delete (Asio's) with the global operator new
// and warns about a mismatch that is not there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <array>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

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
  beast::tcp_stream& stream = connection.stream();
  connection.linger();
  stream.expires_after(kLingerTime);
  std::array<char, 4096> scratch{};
  ErrorCode error;
  while (!error) co_await stream.async_read_some(asio::buffer(scratch), with(error));
}

// Sends a refusal of an unreadable request, when there is someone to send it to: its head
// alone when the request was a HEAD, as far as its first line was read.
asio::awaitable<void> refuse_unreadable(Connection& connection, const ErrorCode& error,
                                        const http::request_parser<http::string_body>& parser) {
  if (auto refusal = refusal_of_unreadable(error, connection.limits())) {
    refusal->head_only = parser.get().method() == http::verb::head;
    co_await refuse(connection, *refusal);
  }
}

// The next request, or nothing when the connection is to end (any refusal has been sent).
// `first`: the connection's first request.
asio::awaitable<std::optional<ReadRequest>> read_request(ServerCore& core, Connection& connection,
                                                         beast::flat_buffer& buffer, bool first) {
  const WebServerLimits& limits = connection.limits();
  beast::tcp_stream& stream = connection.stream();
  connection.set_waiting(ClientWait::Head);
  ErrorCode error;
  // A new connection has the head deadline from its start, so one that sends nothing is not
  // held for as long as a kept-alive one between requests.
  if (first) stream.expires_after(limits.head_deadline);
  if (buffer.size() == 0) {
    if (!first) stream.expires_after(limits.idle_timeout);
    const std::size_t got = co_await stream.async_read_some(buffer.prepare(4096), with(error));
    if (error) co_return std::nullopt;
    buffer.commit(got);
  }
  http::request_parser<http::string_body> parser;
  parser.header_limit(static_cast<std::uint32_t>(limits.max_header_bytes));
  parser.body_limit(limits.max_body_bytes);
  if (!first) stream.expires_after(limits.head_deadline);
  co_await http::async_read_header(stream, buffer, parser, with(error));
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
    stream.expires_after(limits.write_deadline);
    co_await asio::async_write(stream, asio::buffer(kContinue), with(error));
    if (error) co_return std::nullopt;
  }
  stream.expires_after(limits.body_deadline);
  connection.set_waiting(ClientWait::Body);
  co_await http::async_read(stream, buffer, parser, with(error));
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
    : core_(core), stream_(std::move(socket)) {
  core_.count_connection();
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
  stream_.close();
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

asio::awaitable<bool> write_response(Connection& connection, const WebResponse& response,
                                     bool keep_alive) {
  const std::string head = response_head(response, keep_alive);
  const std::string_view body = response.head_only ? std::string_view() : response.body();
  const std::array<asio::const_buffer, 2> buffers{asio::buffer(head), asio::buffer(body)};
  ErrorCode error;
  connection.stream().expires_after(connection.limits().write_deadline);
  co_await asio::async_write(connection.stream(), buffers, with(error));
  if (!error && !response.open_ended && (!keep_alive || response.close)) {
    // The client reads the whole answer before it sees the end.
    connection.stream().socket().shutdown(Tcp::socket::shutdown_send, error);
  }
  co_return !error;
}

}  // namespace tvremote::server

#pragma GCC diagnostic pop
