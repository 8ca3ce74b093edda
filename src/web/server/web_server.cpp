#include "web/server/web_server.hpp"

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

#include "web/phone_addresses.hpp"
#include "web/server/acceptors.hpp"
#include "web/server/event_stream_writer.hpp"
#include "web/server/listener.hpp"
#include "web/server/server_core.hpp"

namespace tvremote {
namespace {

constexpr std::chrono::milliseconds kServeUntilNap{1};

}  // namespace

// The server's thread and its wake-ups; the rest is in the core that the parts share.
class WebServer::Impl {
 public:
  Impl(WebGateway& app, AccessToken token, WebServerOptions options)
      : core_(app, std::move(token), std::move(options)) {}
  ~Impl() { stop(); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  Expected<void> listen(const ListenAddress& listen) {
    return server::bind_acceptors(core_, listen);
  }
  void run();
  void run_one_until(Deadline deadline);
  void run_ready() {
    // Only what the app handed over: a look at the sockets costs a system call even when
    // nothing is ready, and what they brought waits for the next run_one_until(), which comes
    // as soon as the engine stops calling this.
    core_.run_handed_work();
  }
  void interrupt();
  void stop();

  const ListenAddress& bound() const { return core_.bound(); }
  const AccessToken& token() const { return core_.token(); }
  StreamRegistry& streams() { return core_.streams(); }
  bool answers_all_given() const { return core_.answers_all_given(); }
  // Until `done` holds or `timeout` passes: serves, when run by the caller; else waits for the
  // server's thread. Whether `done` held.
  bool serve_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  bool run_by_caller() const { return core_.options().run_by_caller; }

 private:
  // Server thread: every waiter and stream reads the latest snapshot.
  void wake_for_new_snapshot();

  server::ServerCore core_;
  // A server run by its caller has nothing to do at times; it must not end its run then.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keep_running_{
      core_.io().get_executor()};
  std::atomic<bool> wake_posted_{false};
  std::atomic<bool> interrupt_posted_{false};
  std::once_flag stopped_;
  std::thread thread_;
};

void WebServer::Impl::run() {
  core_.app().snapshots().set_listener([this, inbox = core_.inbox()] {
    // One wake-up at a time is enough: the woken streams read the latest snapshot.
    if (!wake_posted_.exchange(true)) inbox->post([this] { wake_for_new_snapshot(); });
  });
  core_.each_acceptor([this](server::Tcp::acceptor& acceptor) {
    boost::asio::co_spawn(core_.io(), server::accept_connections(core_, acceptor),
                          boost::asio::detached);
  });
  if (!run_by_caller()) thread_ = std::thread([this] { core_.io().run(); });
}

void WebServer::Impl::run_one_until(Deadline deadline) {
  if (core_.run_handed_work()) return;
  if (deadline) {
    core_.io().run_one_until(*deadline);
  } else {
    core_.io().run_one();
  }
}

bool WebServer::Impl::serve_until(const std::function<bool()>& done,
                                  std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (run_by_caller()) {
      run_one_until(deadline);
    } else {
      // The server's own thread changes what `done` reads; a short nap is all the wait needs.
      std::this_thread::sleep_for(kServeUntilNap);
    }
  }
  return true;
}

void WebServer::Impl::interrupt() {
  // A handler that runs ends the run anyway, and the caller's own thread is not in a wait.
  if (core_.io().get_executor().running_in_this_thread() || core_.on_caller_thread()) return;
  // One interruption at a time is enough.
  if (!interrupt_posted_.exchange(true)) {
    boost::asio::post(core_.io(), [this] { interrupt_posted_ = false; });
  }
}

void WebServer::Impl::stop() {
  std::call_once(stopped_, [this] {
    core_.app().snapshots().set_listener({});
    core_.inbox()->close();
    core_.io().stop();
    if (thread_.joinable()) thread_.join();
  });
}

void WebServer::Impl::wake_for_new_snapshot() {
  wake_posted_ = false;
  core_.wake_snapshot_waiters();
  // The answer to the action that made this snapshot was handed over first (the app holds the
  // news back until it has), and its request was answered then, before the streams hear of it.
  server::send_to_live_streams(core_);
}

WebServer::WebServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Expected<void> WebServer::try_listen(const ListenAddress& listen) {
  return server::try_listen(listen);
}

Expected<std::unique_ptr<WebServer>> WebServer::start(WebGateway& app, const ListenAddress& listen,
                                                      AccessToken token, WebServerOptions options) {
  // A page that leaves mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  auto impl = std::make_unique<Impl>(app, std::move(token), std::move(options));
  TRY(impl->listen(listen));
  impl->run();
  return std::unique_ptr<WebServer>(new WebServer(std::move(impl)));
}

WebServer::~WebServer() = default;

const ListenAddress& WebServer::address() const {
  return impl_->bound();
}

std::string WebServer::page_url() const {
  return local_page_url(impl_->bound(), impl_->token().value());
}

std::string WebServer::page_address() const {
  return local_page_address(impl_->bound());
}

bool WebServer::wait_until_answered(std::chrono::milliseconds timeout) {
  return impl_->serve_until([this] { return impl_->answers_all_given(); }, timeout);
}

bool WebServer::wait_until_pages_told_quit(std::chrono::milliseconds timeout) {
  StreamRegistry& streams = impl_->streams();
  if (!impl_->run_by_caller()) return streams.wait_until_all_told_quit(timeout);
  return impl_->serve_until(
      [&streams] { return streams.wait_until_all_told_quit(std::chrono::milliseconds(0)); },
      timeout);
}

void WebServer::run_one_until(Deadline deadline) {
  impl_->run_one_until(deadline);
}

void WebServer::run_ready() {
  impl_->run_ready();
}

void WebServer::interrupt() {
  impl_->interrupt();
}

void WebServer::stop() {
  impl_->stop();
}

}  // namespace tvremote
