// Boost 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>
//
#include "web/server/web_server.hpp"

// GCC 12 pairs the coroutine frames' own operator delete (Asio's) with the global operator new
// and warns about a mismatch that is not there.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <array>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <csignal>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "web/access_guard.hpp"
#include "web/event_stream.hpp"
#include "web/routes.hpp"

namespace tvremote {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;
using SteadyClock = std::chrono::steady_clock;

// The head, and the start of a body, fit in the read buffer; a chunk header that does not (a
// chunk extension without end) fails the read instead of growing it.
constexpr std::size_t kReadBufferBytes = 32 * 1024;
// How long a refused client's further bytes are read and dropped before the connection closes.
constexpr auto kLingerTime = std::chrono::milliseconds(500);
// After a failed accept (no file descriptor left), the next try waits this long.
constexpr auto kAcceptRetry = std::chrono::milliseconds(50);

auto with(ErrorCode& error) {
  return asio::redirect_error(asio::use_awaitable, error);
}

// Other threads reach the server's thread through this; once closed (the server stopping), what
// they post is dropped, so a late answer from the app never reaches a server that is gone.
class Inbox {
 public:
  explicit Inbox(asio::io_context& io) : io_(&io) {}
  void post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (io_ != nullptr) asio::post(*io_, std::move(task));
  }
  void close() {
    std::lock_guard lock(mutex_);
    io_ = nullptr;
  }

 private:
  std::mutex mutex_;
  asio::io_context* io_;
};

// Waits until the timer is cancelled (a wake-up) or `deadline` passes.
asio::awaitable<void> sleep_until(asio::steady_timer& timer, SteadyClock::time_point deadline) {
  timer.expires_at(deadline);
  ErrorCode ignored;
  co_await timer.async_wait(with(ignored));
}

std::array<asio::const_buffer, 3> buffers_of(const EventStream::Events& events) {
  return {asio::buffer(events.before), asio::buffer(events.snapshot->state_event()),
          asio::buffer(events.after)};
}

std::size_t size_of(const EventStream::Events& events) {
  return events.before.size() + events.snapshot->state_event().size() + events.after.size();
}

std::string_view openable_host(const ListenAddress& bound, std::string& bracketed) {
  // A wildcard address is opened through loopback.
  if (bound.host == "0.0.0.0") return "127.0.0.1";
  if (bound.host == "::") return "[::1]";
  bracketed = bound.url_host();
  return bracketed;
}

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

}  // namespace

class WebServer::Impl {
 public:
  Impl(AppGateway& app, AccessToken token, WebServerOptions options)
      : app_(app),
        token_(std::move(token)),
        options_(std::move(options)),
        streams_(options_.limits.max_event_streams) {}

  ~Impl() { stop(); }

  std::optional<std::string> listen(const ListenAddress& listen);
  void run();
  void stop();

  const ListenAddress& bound() const { return bound_; }
  const AccessToken& token() const { return token_; }
  StreamRegistry& streams() { return streams_; }

 private:
  // One client's connection, from its accept to its close. Server thread only.
  class Connection {
   public:
    Connection(Impl& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {
      ++server_.open_connections_;
    }
    ~Connection() {
      set_idle(false);
      if (counted_) --server_.open_connections_;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    beast::tcp_stream& stream() { return stream_; }

    // Idle: no request is in progress, only (at most) the head of the next one is coming.
    void set_idle(bool idle) {
      if (idle == idle_) return;
      idle_ = idle;
      if (idle) {
        place_ = server_.idle_.insert(server_.idle_.end(), this);
      } else {
        server_.idle_.erase(place_);
      }
    }
    // Makes room for a new connection: this one no longer counts, and its coroutine ends.
    void evict() {
      set_idle(false);
      counted_ = false;
      --server_.open_connections_;
      stream_.close();
    }

   private:
    Impl& server_;
    beast::tcp_stream stream_;
    bool idle_ = false;
    bool counted_ = true;
    std::list<Connection*>::iterator place_;
  };

  // A coroutine waiting for the next snapshot is woken through its timer. Server thread only.
  class SnapshotWaiter {
   public:
    SnapshotWaiter(Impl& server, asio::steady_timer& timer)
        : server_(server), place_(server.waiters_.insert(server.waiters_.end(), &timer)) {}
    ~SnapshotWaiter() { server_.waiters_.erase(place_); }
    SnapshotWaiter(const SnapshotWaiter&) = delete;
    SnapshotWaiter& operator=(const SnapshotWaiter&) = delete;

   private:
    Impl& server_;
    std::list<asio::steady_timer*>::iterator place_;
  };

  // A request read whole and let through by the guard.
  struct ReadRequest {
    WebRequest request;
    bool keep_alive = false;
  };

  // An open event stream. New snapshots are written to it straight from the wake-up that
  // announces them; its coroutine sends what a slow page did not take at once, and the
  // keep-alive comments. Server thread only.
  struct LiveStream {
    // Shared with the read that watches for the page leaving, which may end after the stream.
    struct Watch {
      explicit Watch(asio::io_context& io) : wake(io) {}
      asio::steady_timer wake;
      bool gone = false;
      std::array<char, 64> scratch{};
    };

    LiveStream(Impl& owner, Connection& on, StreamRegistry& streams, asio::io_context& io)
        : server(owner),
          connection(on),
          events(streams),
          watch(std::make_shared<Watch>(io)),
          place(owner.live_streams_.insert(owner.live_streams_.end(), this)) {}
    ~LiveStream() { server.live_streams_.erase(place); }
    LiveStream(const LiveStream&) = delete;
    LiveStream& operator=(const LiveStream&) = delete;

    Impl& server;
    Connection& connection;
    EventStream events;
    std::shared_ptr<Watch> watch;
    bool writing = false;  // the coroutine is waiting for a write to be taken
    std::optional<EventStream::Events> unsent;
    std::size_t unsent_from = 0;  // the bytes of `unsent` already sent
    SteadyClock::time_point last_write = SteadyClock::now();
    std::list<LiveStream*>::iterator place;
  };

  asio::awaitable<void> accept_connections();
  bool make_room();
  asio::awaitable<void> serve(tcp::socket socket);
  // The next request, or nothing when the connection is to end (any refusal has been sent).
  // `first`: the connection's first request.
  asio::awaitable<std::optional<ReadRequest>> read_request(Connection& connection,
                                                           beast::flat_buffer& buffer, bool first);
  asio::awaitable<bool> write(Connection& connection, const WebResponse& response, bool keep_alive);
  asio::awaitable<void> refuse(Connection& connection, const WebResponse& refusal);
  asio::awaitable<WebResponse> answer(Routed routed);
  asio::awaitable<WebResponse> read_snapshot();
  asio::awaitable<WebResponse> run_action(const AppAction& action);
  asio::awaitable<void> run_event_stream(Connection& connection, WebResponse head);
  // Writes the events due to `live` as far as its socket takes them now; false when it ended.
  bool send_now(LiveStream& live);
  void wake_waiters();
  void count_visit();

  AppGateway& app_;
  AccessToken token_;
  WebServerOptions options_;
  ListenAddress bound_;
  std::optional<AccessGuard> guard_;
  StreamRegistry streams_;
  std::atomic<bool> visited_{false};
  std::atomic<bool> wake_posted_{false};
  std::once_flag stopped_;
  // Server thread only.
  std::size_t open_connections_ = 0;
  std::list<Connection*> idle_;  // oldest first
  std::list<asio::steady_timer*> waiters_;
  std::list<LiveStream*> live_streams_;
  // Declared after what the coroutines use, so destroyed before it: destroying the context ends
  // the coroutines still suspended, whose frames refer to the members above.
  asio::io_context io_{1};
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>(io_);
  tcp::acceptor acceptor_{io_};
  std::thread thread_;
};

std::optional<std::string> WebServer::Impl::listen(const ListenAddress& listen) {
  ErrorCode error;
  tcp::resolver resolver(io_);
  const auto endpoints =
      resolver.resolve(listen.host, std::to_string(listen.port),
                       tcp::resolver::passive | tcp::resolver::numeric_service, error);
  if (error) return "cannot listen on " + listen.to_string() + ": " + error.message();
  for (const auto& entry : endpoints) {
    acceptor_.close(error);
    acceptor_.open(entry.endpoint().protocol(), error);
    if (error) continue;
    // Lets a restarted app take its port while old connections linger in TIME_WAIT; it does not
    // let two listeners share a port (SO_REUSEPORT would, and is never set).
    acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
    acceptor_.bind(entry.endpoint(), error);
    if (error) continue;
    // As long as the kernel allows, so that a burst of reconnecting pages waits in the queue
    // instead of being refused.
    acceptor_.listen(asio::socket_base::max_listen_connections, error);
    if (error) continue;
    bound_ = ListenAddress{listen.host, acceptor_.local_endpoint().port()};
    guard_.emplace(token_, bound_);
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

void WebServer::Impl::run() {
  app_.snapshots().set_listener([this, inbox = inbox_] {
    // One wake-up at a time is enough: the woken streams read the latest snapshot.
    if (!wake_posted_.exchange(true)) inbox->post([this] { wake_waiters(); });
  });
  asio::co_spawn(io_, accept_connections(), asio::detached);
  thread_ = std::thread([this] { io_.run(); });
}

void WebServer::Impl::stop() {
  std::call_once(stopped_, [this] {
    app_.snapshots().set_listener({});
    inbox_->close();
    io_.stop();
    if (thread_.joinable()) thread_.join();
  });
}

void WebServer::Impl::wake_waiters() {
  wake_posted_ = false;
  for (asio::steady_timer* timer : waiters_) timer->cancel();
  for (LiveStream* live : live_streams_) send_now(*live);
}

void WebServer::Impl::count_visit() {
  if (!visited_.exchange(true) && options_.on_first_visit) options_.on_first_visit();
}

asio::awaitable<void> WebServer::Impl::accept_connections() {
  asio::steady_timer retry(io_);
  while (true) {
    ErrorCode error;
    tcp::socket socket = co_await acceptor_.async_accept(with(error));
    if (error == asio::error::operation_aborted) co_return;
    if (error) {
      co_await sleep_until(retry, SteadyClock::now() + kAcceptRetry);
      continue;
    }
    if (!make_room()) continue;  // the socket closes here
    // An answer goes out in more than one write; without this, a kept-alive connection waits
    // for the peer's delayed acknowledgement between them.
    socket.set_option(tcp::no_delay(true), error);
    asio::co_spawn(io_, serve(std::move(socket)), asio::detached);
  }
}

bool WebServer::Impl::make_room() {
  if (open_connections_ < options_.limits.max_connections) return true;
  if (idle_.empty()) return false;
  idle_.front()->evict();
  return true;
}

asio::awaitable<void> WebServer::Impl::serve(tcp::socket socket) {
  Connection connection(*this, std::move(socket));
  beast::flat_buffer buffer(kReadBufferBytes);
  for (bool first = true;; first = false) {
    std::optional<ReadRequest> read = co_await read_request(connection, buffer, first);
    if (!read) co_return;
    Routed routed = [&]() -> Routed {
      try {
        return route_request(read->request, app_);
      } catch (const std::exception&) {
        return error_response(500, "internal error");
      }
    }();
    if (std::holds_alternative<EventsOpen>(routed)) {
      if (streams_.try_open()) {
        WebResponse head = event_stream_head();
        co_await run_event_stream(connection, std::move(head));
        co_return;
      }
      routed = error_response(503, "too many open pages");
    }
    WebResponse response = co_await answer(std::move(routed));
    if (!co_await write(connection, response, read->keep_alive) || !read->keep_alive ||
        response.close) {
      co_return;
    }
  }
}

asio::awaitable<std::optional<WebServer::Impl::ReadRequest>> WebServer::Impl::read_request(
    Connection& connection, beast::flat_buffer& buffer, bool first) {
  const WebServerLimits& limits = options_.limits;
  beast::tcp_stream& stream = connection.stream();
  connection.set_idle(true);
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
    if (auto refusal = refusal_of_unreadable(error, limits)) co_await refuse(connection, *refusal);
    co_return std::nullopt;
  }
  connection.set_idle(false);

  ReadRequest read{request_of(parser.get()), parser.get().keep_alive()};
  GuardResult guard = guard_request(*guard_, read.request);
  if (guard.refusal) {
    // Refused on its head: the body, whatever it is, is never read.
    co_await refuse(connection, *guard.refusal);
    co_return std::nullopt;
  }
  count_visit();
  if (parser.is_done()) co_return read;
  if (parser.content_length() && *parser.content_length() > limits.max_body_bytes) {
    co_await refuse(connection, *refusal_of_unreadable(http::error::body_limit, limits));
    co_return std::nullopt;
  }
  if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    stream.expires_after(limits.write_deadline);
    co_await asio::async_write(stream, asio::buffer(kContinue), with(error));
    if (error) co_return std::nullopt;
  }
  stream.expires_after(limits.body_deadline);
  co_await http::async_read(stream, buffer, parser, with(error));
  if (error) {
    if (auto refusal = refusal_of_unreadable(error, limits)) co_await refuse(connection, *refusal);
    co_return std::nullopt;
  }
  read.request.body = std::move(parser.get().body());
  co_return read;
}

asio::awaitable<bool> WebServer::Impl::write(Connection& connection, const WebResponse& response,
                                             bool keep_alive) {
  const std::string head = response_head(response, keep_alive);
  const std::string_view body = response.body();
  const std::array<asio::const_buffer, 2> buffers{asio::buffer(head), asio::buffer(body)};
  ErrorCode error;
  connection.stream().expires_after(options_.limits.write_deadline);
  co_await asio::async_write(connection.stream(), buffers, with(error));
  if (!error && !response.open_ended && (!keep_alive || response.close)) {
    // The client reads the whole answer before it sees the end.
    connection.stream().socket().shutdown(tcp::socket::shutdown_send, error);
  }
  co_return !error;
}

asio::awaitable<void> WebServer::Impl::refuse(Connection& connection, const WebResponse& refusal) {
  WebResponse closing = refusal;
  closing.close = true;
  if (!co_await write(connection, closing, false)) co_return;
  // What the client still sends is read and dropped for a moment before the close: closing
  // with unread bytes resets the connection, and the client would lose the answer.
  beast::tcp_stream& stream = connection.stream();
  stream.expires_after(kLingerTime);
  std::array<char, 4096> scratch{};
  ErrorCode error;
  while (!error) co_await stream.async_read_some(asio::buffer(scratch), with(error));
}

asio::awaitable<WebResponse> WebServer::Impl::answer(Routed routed) {
  if (auto* response = std::get_if<WebResponse>(&routed)) co_return std::move(*response);
  if (std::holds_alternative<SnapshotRead>(routed)) co_return co_await read_snapshot();
  co_return co_await run_action(std::get<AppAction>(routed));
}

asio::awaitable<WebResponse> WebServer::Impl::read_snapshot() {
  // Before the app's first frame there is nothing to show yet; the first snapshot is waited for
  // as an action's answer would be.
  const auto deadline = SteadyClock::now() + app_.answer_timeout();
  asio::steady_timer wake(io_);
  SnapshotWaiter waiter(*this, wake);
  SnapshotPtr latest = app_.snapshots().latest();
  while (!latest && SteadyClock::now() < deadline) {
    co_await sleep_until(wake, deadline);
    latest = app_.snapshots().latest();
  }
  if (!latest) {
    co_return error_response(503, "the app did not answer within " +
                                      std::to_string(app_.answer_timeout().count()) + " ms");
  }
  co_return snapshot_response(latest);
}

asio::awaitable<WebResponse> WebServer::Impl::run_action(const AppAction& action) {
  // Touched on the server thread only; the app's thread posts the answer here.
  struct Answer {
    std::optional<WebResponse> response;
    asio::steady_timer* wake = nullptr;
  };
  auto answer = std::make_shared<Answer>();
  asio::steady_timer wake(io_);
  answer->wake = &wake;
  struct Unhook {
    Answer& answer;
    ~Unhook() { answer.wake = nullptr; }
  } unhook{*answer};

  const std::shared_ptr<AppCallBase> call =
      action.start([inbox = inbox_, answer](WebResponse response) {
        inbox->post([answer, response = std::move(response)]() mutable {
          answer->response = std::move(response);
          if (answer->wake != nullptr) answer->wake->cancel();
        });
      });
  auto deadline = SteadyClock::now() + app_.answer_timeout();
  bool taken_late = false;
  while (!answer->response) {
    co_await sleep_until(wake, deadline);
    if (answer->response || SteadyClock::now() < deadline) continue;
    // Taken by the loop just now: its answer gets one more wait.
    if (!taken_late && !call->abandon()) {
      taken_late = true;
      deadline = SteadyClock::now() + app_.answer_timeout();
      continue;
    }
    co_return error_response(503, "the app did not answer within " +
                                      std::to_string(app_.answer_timeout().count()) + " ms");
  }
  co_return std::move(*answer->response);
}

bool WebServer::Impl::send_now(LiveStream& live) {
  if (live.watch->gone) return false;
  // While the coroutine writes (the rest of a batch, a comment), the socket is its own; it
  // looks again after.
  if (live.writing || live.unsent) return true;
  std::optional<EventStream::Events> due = live.events.due(app_.snapshots().latest());
  if (!due) return true;
  ErrorCode error;
  const std::size_t sent = live.connection.stream().socket().write_some(buffers_of(*due), error);
  if (error && error != asio::error::would_block) {
    live.watch->gone = true;
    live.watch->wake.cancel();
    return false;
  }
  if (sent == size_of(*due)) {
    live.events.sent(*due);
    live.last_write = SteadyClock::now();
    return true;
  }
  // The page reads slowly: the rest goes out as it reads, within the write deadline.
  live.unsent = std::move(due);
  live.unsent_from = sent;
  live.watch->wake.cancel();
  return true;
}

asio::awaitable<void> WebServer::Impl::run_event_stream(Connection& connection, WebResponse head) {
  const WebServerLimits& limits = options_.limits;
  if (!co_await write(connection, head, false)) co_return;
  ErrorCode error;
  // Writes of events go out at once or in part, never waiting; the rest is waited for below.
  connection.stream().socket().non_blocking(true, error);
  if (error) co_return;

  LiveStream live(*this, connection, streams_, io_);
  // A page that leaves is noticed at once, not at the next write: the page never sends
  // anything, so any end of a read is the end of the stream.
  connection.stream().socket().async_read_some(asio::buffer(live.watch->scratch),
                                               [watch = live.watch](ErrorCode, std::size_t) {
                                                 watch->gone = true;
                                                 watch->wake.cancel();
                                               });
  while (!live.watch->gone) {
    if (live.unsent) {
      std::vector<asio::const_buffer> rest;
      std::size_t skip = live.unsent_from;
      for (const asio::const_buffer& buffer : buffers_of(*live.unsent)) {
        if (skip >= buffer.size()) {
          skip -= buffer.size();
          continue;
        }
        rest.push_back(buffer + skip);
        skip = 0;
      }
      connection.stream().expires_after(limits.write_deadline);
      live.writing = true;
      co_await asio::async_write(connection.stream(), rest, with(error));
      live.writing = false;
      if (error) co_return;
      live.events.sent(*live.unsent);
      live.unsent.reset();
      live.last_write = SteadyClock::now();
    } else if (!send_now(live)) {
      co_return;
    } else if (live.unsent) {
      continue;
    } else if (SteadyClock::now() - live.last_write >= limits.keep_alive_comment) {
      connection.stream().expires_after(limits.write_deadline);
      live.writing = true;
      co_await asio::async_write(connection.stream(), asio::buffer(EventStream::kKeepAlive),
                                 with(error));
      live.writing = false;
      if (error) co_return;
      live.last_write = SteadyClock::now();
    } else {
      co_await sleep_until(live.watch->wake, live.last_write + limits.keep_alive_comment);
    }
  }
}

WebServer::WebServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Expected<std::unique_ptr<WebServer>> WebServer::start(AppGateway& app, const ListenAddress& listen,
                                                      AccessToken token, WebServerOptions options) {
  // A page that leaves mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  auto impl = std::make_unique<Impl>(app, std::move(token), std::move(options));
  if (std::optional<std::string> failed = impl->listen(listen)) return Error{*failed};
  impl->run();
  return std::unique_ptr<WebServer>(new WebServer(std::move(impl)));
}

WebServer::~WebServer() = default;

const ListenAddress& WebServer::address() const {
  return impl_->bound();
}

std::string WebServer::page_url() const {
  std::string bracketed;
  return "http://" + std::string(openable_host(impl_->bound(), bracketed)) + ":" +
         std::to_string(impl_->bound().port) + "/?token=" + impl_->token().value();
}

bool WebServer::wait_until_pages_told_quit(std::chrono::milliseconds timeout) {
  return impl_->streams().wait_until_all_told_quit(timeout);
}

void WebServer::stop() {
  impl_->stop();
}

}  // namespace tvremote
