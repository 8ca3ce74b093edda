#pragma once

// Boost 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>
//
#include <array>
#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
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
#include <thread>

#include "platform/mailbox.hpp"
#include "web/access_guard.hpp"
#include "web/access_token.hpp"
#include "web/event_stream.hpp"
#include "web/listen_address.hpp"
#include "web/routes.hpp"
#include "web/server/answer_waits.hpp"
#include "web/server/deadlines.hpp"
#include "web/server/web_server.hpp"
#include "web/web_gateway.hpp"

// The parts of the web server: the listener, each connection, the event streams and the answers
// that come from the app. All of it runs on the server's one thread unless a comment says
// otherwise. Internal to src/web/server.
namespace tvremote::server {

namespace asio = boost::asio;
using Tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

// Awaits without throwing: the outcome lands in `error`.
inline auto with(ErrorCode& error) {
  return asio::redirect_error(asio::use_awaitable, error);
}

// Waits until the timer is cancelled (a wake-up) or `deadline` passes.
asio::awaitable<void> sleep_until(asio::steady_timer& timer, SteadyClock::time_point deadline);

// Other threads reach the server's thread through this; once closed (the server stopping), what
// they post is dropped, so a late answer from the app never reaches a server that is gone.
using Inbox = Mailbox<std::function<void()>>;

class Connection;
struct LiveStream;

// What a connection is waiting for from its client, in the order connections are closed to make
// room for a new one: a refused one lingering costs nobody an answer, one trickling its body is
// likelier hostile than a page between two requests.
enum class ClientWait { Lingering, Body, Head };
inline constexpr std::size_t kClientWaits = 3;

// What the parts of the server share: the app, the limits, the I/O context, and who waits for
// what. The lists are the core's own; the parts enter and leave them through its operations.
class ServerCore {
 public:
  using WaitPlace = std::list<Connection*>::iterator;
  using SnapshotWaitPlace = std::list<asio::steady_timer*>::iterator;
  using StreamPlace = std::list<LiveStream*>::iterator;

  ServerCore(WebGateway& app, AccessToken token, WebServerOptions options)
      : app_(app),
        token_(std::move(token)),
        options_(std::move(options)),
        streams_(options_.limits.max_event_streams) {
    // What the thread that runs the server posts itself (the app's answers, between frames),
    // that thread runs before it next waits; a post from any other thread wakes the server.
    inbox_->set_doorbell([this] {
      handed_work_ = true;
      if (!on_caller_thread()) asio::post(io_, [this] { run_handed_work(); });
    });
  }
  // Posters may keep the inbox: it rings a context that is gone no more. The coroutines still
  // waiting end with the context, before what they use.
  ~ServerCore() {
    inbox_->close();
    answer_waits_.end_all();
    deadlines_.stop();
  }
  ServerCore(const ServerCore&) = delete;
  ServerCore& operator=(const ServerCore&) = delete;

  WebGateway& app() { return app_; }
  const WebServerOptions& options() const { return options_; }
  const WebServerLimits& limits() const { return options_.limits; }
  StreamRegistry& streams() { return streams_; }
  asio::io_context& io() { return io_; }
  // Any thread may post to the server's thread through it, as long as it keeps it.
  const std::shared_ptr<Inbox>& inbox() const { return inbox_; }
  // Whether this is the thread that started the server and runs it, when run by its caller:
  // between its calls to run it, that thread looks at what it posted itself before it waits.
  bool on_caller_thread() const {
    return options_.run_by_caller && std::this_thread::get_id() == caller_;
  }
  // Server thread: runs what was posted to the inbox; whether there was any.
  bool run_handed_work();
  Deadlines& deadlines() { return deadlines_; }
  AnswerWaits& answer_waits() { return answer_waits_; }

  // Holds `acceptors`, bound to `host` on the first one's port, and guards requests for it.
  void take_acceptors(std::list<Tcp::acceptor> acceptors, const std::string& host);
  // Calls `start` for every acceptor held.
  void each_acceptor(const std::function<void(Tcp::acceptor&)>& start);
  const ListenAddress& bound() const { return bound_; }
  const AccessToken& token() const { return token_; }
  // Once bound.
  const AccessGuard& guard() const { return *guard_; }
  // Once bound: what the routes tell of the server itself.
  const ServerFacts& facts() const { return facts_; }

  // Any thread: the first request that carries the token calls on_first_visit, once.
  void count_visit();

  // Whether a new connection may open: within the limit, or once the connection that costs least
  // to lose (in the order of ClientWait) was evicted to make room.
  bool make_room();
  // Counts an open connection, until uncount_connection().
  void count_connection() { ++open_connections_; }
  void uncount_connection() { --open_connections_; }
  // `connection` waits on its client, newest of those waiting for `wait`, until leave_wait().
  WaitPlace wait_on_client(Connection& connection, ClientWait wait);
  void leave_wait(ClientWait wait, WaitPlace place);
  // Evicts the oldest refused connection still lingering when more than `most` linger.
  void bound_lingering(std::size_t most);

  // A request read whole is owed its answer until that has been written or its client is gone.
  class AnswerOwed {
   public:
    explicit AnswerOwed(ServerCore& core) : core_(core) { ++core_.answers_owed_; }
    ~AnswerOwed() { --core_.answers_owed_; }
    AnswerOwed(const AnswerOwed&) = delete;
    AnswerOwed& operator=(const AnswerOwed&) = delete;

   private:
    ServerCore& core_;
  };
  // Any thread: whether every request read so far has had its answer.
  bool answers_all_given() const { return answers_owed_ == 0; }

  // Every new snapshot cancels `timer` until leave_snapshot_wait().
  SnapshotWaitPlace wait_for_snapshot(asio::steady_timer& timer);
  void leave_snapshot_wait(SnapshotWaitPlace place);
  void wake_snapshot_waiters();

  // `stream` gets every new snapshot from send_to_each_stream() until leave_streams().
  StreamPlace join_streams(LiveStream& stream);
  void leave_streams(StreamPlace place);
  void send_to_each_stream(const std::function<void(LiveStream&)>& send);

 private:
  WebGateway& app_;
  AccessToken token_;
  WebServerOptions options_;
  StreamRegistry streams_;
  ListenAddress bound_;
  std::optional<AccessGuard> guard_;  // once bound
  ServerFacts facts_;                 // once bound
  std::atomic<bool> visited_{false};
  std::size_t open_connections_ = 0;
  std::atomic<std::size_t> answers_owed_{0};
  std::atomic<bool> handed_work_{false};
  std::thread::id caller_ = std::this_thread::get_id();
  // The connections waiting on their client, by what they wait for, oldest first.
  std::array<std::list<Connection*>, kClientWaits> waiting_;
  // Requests waiting for the first snapshot, woken at every new one.
  std::list<asio::steady_timer*> snapshot_waiters_;
  std::list<LiveStream*> live_streams_;
  Deadlines deadlines_{io_};
  AnswerWaits answer_waits_{deadlines_};
  // Declared after what the coroutines use, so destroyed before it: destroying the context ends
  // the coroutines still suspended, whose frames refer to the members above.
  asio::io_context io_{1};
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  std::list<Tcp::acceptor> acceptors_;  // once bound; one per address the server holds
};

// Registers a timer among the snapshot waiters for its own lifetime.
class SnapshotWaiter {
 public:
  SnapshotWaiter(ServerCore& core, asio::steady_timer& timer)
      : core_(core), place_(core.wait_for_snapshot(timer)) {}
  ~SnapshotWaiter() { core_.leave_snapshot_wait(place_); }
  SnapshotWaiter(const SnapshotWaiter&) = delete;
  SnapshotWaiter& operator=(const SnapshotWaiter&) = delete;

 private:
  ServerCore& core_;
  ServerCore::SnapshotWaitPlace place_;
};

}  // namespace tvremote::server
