#include "app/lirc/lircd_socket.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/lirc/lircd_learned_lists.hpp"
#include "app/lirc/lircd_listener.hpp"
#include "app/lirc/lircd_mailbox.hpp"
#include "app/lirc/lircd_presses.hpp"
#include "app/lirc/lircd_protocol.hpp"
#include "platform/os_error.hpp"

namespace tvremote {
namespace {

// A client that sends more than this without waiting for answers is read no further until
// its commands have been answered.
constexpr std::size_t kMaxUnread = 4096;
// A client that does not read its answers is dropped once this much waits for it.
constexpr std::size_t kMaxUnsent = 1 << 20;

struct Client {
  int fd = -1;
  std::string unread;
  std::string unsent;
  bool busy = false;                         // a command of it waits for the app
  bool broken = false;                       // to be dropped at the end of the round
  bool input_ended = false;                  // it has said all it will say: answered, it goes
  LircdPresses::Clock::time_point active{};  // its last command or answer
  // Since when it has sent part of a line and no more.
  std::optional<LircdPresses::Clock::time_point> unfinished_since;

  // Nothing of it waits: a listener such as irw, or a client that has gone quiet.
  bool idle() const { return !busy && !broken && unread.empty() && unsent.empty(); }

  bool done() const { return broken || (input_ended && !busy && unsent.empty()); }
};

}  // namespace

class LircdSocket::Impl final : public LircdClients {
 public:
  Impl(AppGateway& app, std::vector<LircdListener> listeners, Log& log, LircdSocketOptions options)
      : listeners_(std::move(listeners)),
        log_(log),
        options_(std::move(options)),
        mailbox_(std::make_shared<LircdMailbox>()),
        presses_(std::in_place, app, mailbox_, *this),
        learned_lists_(std::in_place, app, mailbox_, *this),
        thread_([this] { run(); }) {}
  ~Impl() override { stop(); }

  void stop() {
    std::call_once(stopped_, [this] {
      stopping_ = true;
      mailbox_->wake();
      if (thread_.joinable()) thread_.join();
      presses_.reset();
      learned_lists_.reset();
      for (auto& [id, client] : clients_) ::close(client.fd);
      listeners_.clear();
    });
  }

  void heard(RecordedSignal signal, SignalEnd end) {
    mailbox_->post([this, signal = std::move(signal), end] { tell_everyone(signal, end); });
  }

  std::uint16_t tcp_port() const {
    for (const LircdListener& listener : listeners_)
      if (listener.port() != 0) return listener.port();
    return 0;
  }

  void answer(std::uint64_t client_id, const std::string& text) override;
  void release(std::uint64_t client_id) override;

 private:
  void run();
  std::vector<pollfd> poll_set(std::vector<std::uint64_t>& ids) const;
  int poll_timeout() const;
  void accept_clients(const LircdListener& listener);
  void serve_client(std::uint64_t id, short events);
  void read_commands(std::uint64_t id);
  void handle(std::uint64_t id, Client& client, LircdCommand command);
  void tell_everyone(const RecordedSignal& signal, SignalEnd end);
  void drop_client(std::uint64_t id);
  std::optional<std::uint64_t> oldest_idle() const;
  void let_go_of_stalled_clients();
  void drop_done_clients();
  bool write_out(Client& client);

  std::vector<LircdListener> listeners_;
  Log& log_;
  LircdSocketOptions options_;
  std::shared_ptr<LircdMailbox> mailbox_;
  const LircdRemotes remotes_;
  LircdKeyLines key_lines_{remotes_};
  std::map<std::uint64_t, Client> clients_;
  std::uint64_t next_client_ = 1;
  bool commanded_ = false;
  std::optional<LircdPresses> presses_;             // after the clients: its presses answer them
  std::optional<LircdLearnedLists> learned_lists_;  // so do its lists

  std::atomic<bool> stopping_{false};
  std::once_flag stopped_;
  std::thread thread_;  // last: it runs with the members above in place
};

void LircdSocket::Impl::run() {
  while (!stopping_) {
    std::vector<std::uint64_t> ids;
    std::vector<pollfd> fds = poll_set(ids);
    if (::poll(fds.data(), fds.size(), poll_timeout()) < 0 && errno != EINTR) {
      log_.error("LIRC socket: waiting for clients failed (" + last_os_error() +
                 "); LIRC clients are no longer served");
      return;
    }
    if (stopping_) return;
    if (fds[0].revents != 0) {
      for (LircdMailbox::Letter& letter : mailbox_->take()) letter();
    }
    for (std::size_t i = 1; i < fds.size() - ids.size(); ++i)
      if (fds[i].revents != 0) accept_clients(listeners_[i - 1]);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const pollfd& fd = fds[fds.size() - ids.size() + i];
      if (fd.revents != 0) serve_client(ids[i], fd.revents);
    }
    presses_->press_due();
    learned_lists_->give_up_late();
    let_go_of_stalled_clients();
    drop_done_clients();
  }
}

std::vector<pollfd> LircdSocket::Impl::poll_set(std::vector<std::uint64_t>& ids) const {
  std::vector<pollfd> fds{{mailbox_->wake_fd(), POLLIN, 0}};
  if (clients_.size() < kLircdMaxClients || oldest_idle())
    for (const LircdListener& listener : listeners_) fds.push_back({listener.fd(), POLLIN, 0});
  for (const auto& [id, client] : clients_) {
    // A client that has half-closed is always readable; only its hang-up matters now.
    short events = client.input_ended ? 0 : POLLRDHUP;
    if (!client.input_ended && client.unread.size() < kMaxUnread) events |= POLLIN;
    if (!client.unsent.empty()) events |= POLLOUT;
    fds.push_back({client.fd, events, 0});
    ids.push_back(id);
  }
  return fds;
}

int LircdSocket::Impl::poll_timeout() const {
  std::optional<LircdPresses::Clock::time_point> next = presses_->next_due();
  if (const auto asked = learned_lists_->next_due(); asked && (!next || *asked < *next))
    next = asked;
  for (const auto& [id, client] : clients_) {
    if (!client.unfinished_since) continue;
    const auto due = *client.unfinished_since + options_.unfinished_line_limit;
    if (!next || due < *next) next = due;
  }
  // A press whose answer is on its way waits without a deadline; the answer wakes the loop.
  constexpr std::chrono::milliseconds kLongest{60'000};
  if (!next || *next - LircdPresses::Clock::now() > kLongest)
    return next ? static_cast<int>(kLongest.count()) : -1;
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(*next - LircdPresses::Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

void LircdSocket::Impl::accept_clients(const LircdListener& listener) {
  while (true) {
    // At the bound, the client idle the longest makes room, as on the web server: quiet
    // clients are never timed out, for irw and irexec wait for keys for hours.
    const std::optional<std::uint64_t> room =
        clients_.size() < kLircdMaxClients ? std::nullopt : oldest_idle();
    if (clients_.size() >= kLircdMaxClients && !room) return;
    const int fd = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
        log_.error("LIRC socket: cannot take a client: " + last_os_error());
      return;
    }
    if (room) drop_client(*room);
    Client client;
    client.fd = fd;
    client.active = LircdPresses::Clock::now();
    clients_.emplace(next_client_++, std::move(client));
  }
}

void LircdSocket::Impl::serve_client(std::uint64_t id, short events) {
  auto found = clients_.find(id);
  if (found == clients_.end()) return;
  Client& client = found->second;
  if ((events & POLLOUT) != 0 && !write_out(client)) return drop_client(id);
  if ((events & POLLIN) != 0) {
    char buffer[4096];
    const ssize_t got = ::read(client.fd, buffer, sizeof buffer);
    if (got > 0) {
      client.active = LircdPresses::Clock::now();
      client.unread.append(buffer, static_cast<std::size_t>(got));
      read_commands(id);
    } else if (got == 0) {
      // The end of its input, as `socat` and `nc -N` send after their command: that
      // command is still carried out and answered, as lircd does.
      client.input_ended = true;
    } else if (errno != EAGAIN && errno != EINTR) {
      return drop_client(id);
    }
  }
  // Gone for good, even mid-command: its answer has no one to go to.
  if ((events & (POLLHUP | POLLERR)) != 0) drop_client(id);
}

void LircdSocket::Impl::read_commands(std::uint64_t id) {
  while (true) {
    auto found = clients_.find(id);
    if (found == clients_.end()) return;
    Client& client = found->second;
    if (client.busy || client.broken) return;
    const std::size_t end = client.unread.find('\n');
    if (end == std::string::npos) {
      if (!client.unread.empty() && !client.unfinished_since)
        client.unfinished_since = LircdPresses::Clock::now();
      if (client.unread.size() <= kLircdMaxLine) return;
      // As lircd does, a client that sends no line end in a whole packet is let go.
      answer(id, lircd_error(client.unread.substr(0, kLircdMaxLine) + "\n", "bad send packet"));
      client.broken = true;
      return;
    }
    const std::string line = client.unread.substr(0, end);
    client.unread.erase(0, end + 1);
    client.unfinished_since.reset();
    if (!commanded_) {
      commanded_ = true;
      if (options_.on_first_command) options_.on_first_command();
    }
    handle(id, client, interpret_lircd_line(line, remotes_));
  }
}

void LircdSocket::Impl::handle(std::uint64_t id, Client& client, LircdCommand command) {
  switch (command.action) {
    case LircdAction::Reply:
      return answer(id, command.reply);
    case LircdAction::SendStop:
      return presses_->stop_held(id, command);
    case LircdAction::ListLearned:
      client.busy = true;
      return learned_lists_->start(id, std::move(command));
    case LircdAction::SendOnce:
    case LircdAction::SendStart:
      client.busy = presses_->start(id, std::move(command));
      return;
  }
}

void LircdSocket::Impl::answer(std::uint64_t client_id, const std::string& text) {
  auto found = clients_.find(client_id);
  if (found == clients_.end()) return;
  Client& client = found->second;
  client.active = LircdPresses::Clock::now();
  client.unsent += text;
  if (!write_out(client)) client.broken = true;
}

std::optional<std::uint64_t> LircdSocket::Impl::oldest_idle() const {
  std::optional<std::uint64_t> oldest;
  for (const auto& [id, client] : clients_) {
    if (client.idle() && (!oldest || client.active < clients_.at(*oldest).active)) oldest = id;
  }
  return oldest;
}

void LircdSocket::Impl::release(std::uint64_t client_id) {
  auto found = clients_.find(client_id);
  if (found == clients_.end()) return;
  found->second.busy = false;
  read_commands(client_id);
}

void LircdSocket::Impl::tell_everyone(const RecordedSignal& signal, SignalEnd end) {
  const std::optional<std::string> line = key_lines_.line_for(signal, end);
  if (!line) return;
  // An answer is queued whole, so the line comes before or after it, never inside.
  for (auto& [id, client] : clients_) {
    client.unsent += *line;
    if (!write_out(client)) client.broken = true;
  }
  drop_done_clients();
}

void LircdSocket::Impl::drop_client(std::uint64_t id) {
  auto found = clients_.find(id);
  if (found == clients_.end()) return;
  ::close(found->second.fd);
  clients_.erase(found);
  presses_->client_gone(id);
  learned_lists_->client_gone(id);
}

void LircdSocket::Impl::let_go_of_stalled_clients() {
  const LircdPresses::Clock::time_point now = LircdPresses::Clock::now();
  for (auto& [id, client] : clients_) {
    if (client.unfinished_since && now - *client.unfinished_since >= options_.unfinished_line_limit)
      client.broken = true;
  }
}

void LircdSocket::Impl::drop_done_clients() {
  std::vector<std::uint64_t> done;
  for (const auto& [id, client] : clients_)
    if (client.done()) done.push_back(id);
  for (const std::uint64_t id : done) drop_client(id);
}

bool LircdSocket::Impl::write_out(Client& client) {
  while (!client.unsent.empty()) {
    const ssize_t wrote =
        ::send(client.fd, client.unsent.data(), client.unsent.size(), MSG_NOSIGNAL);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && errno == EAGAIN) return client.unsent.size() <= kMaxUnsent;
    if (wrote <= 0) return false;
    client.unsent.erase(0, static_cast<std::size_t>(wrote));
  }
  return true;
}

Expected<std::unique_ptr<LircdSocket>> LircdSocket::start(
    AppGateway& app, const std::optional<std::filesystem::path>& path, Log& log,
    LircdSocketOptions options) {
  std::vector<LircdListener> listeners;
  if (path) {
    Expected<LircdListener> file = LircdListener::unix_socket(*path);
    if (!file) return Error{file.error()};
    listeners.push_back(std::move(file.value()));
  }
  if (options.tcp) {
    Expected<LircdListener> tcp = LircdListener::tcp(*options.tcp);
    if (!tcp) return Error{tcp.error()};
    listeners.push_back(std::move(tcp.value()));
  }
  if (listeners.empty()) return Error{"the LIRC socket has nowhere to listen"};
  for (const LircdListener& listener : listeners)
    log.info("LIRC clients are answered on " + listener.name());
  return std::unique_ptr<LircdSocket>(
      new LircdSocket(std::make_unique<Impl>(app, std::move(listeners), log, std::move(options))));
}

std::uint16_t LircdSocket::tcp_port() const {
  return impl_->tcp_port();
}

LircdSocket::LircdSocket(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
LircdSocket::~LircdSocket() {
  stop();
}
void LircdSocket::heard(RecordedSignal signal, SignalEnd end) {
  impl_->heard(std::move(signal), end);
}
void LircdSocket::stop() {
  impl_->stop();
}

}  // namespace tvremote
