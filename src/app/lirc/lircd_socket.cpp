#include "app/lirc/lircd_socket.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/lirc/lircd_protocol.hpp"

namespace tvremote {
namespace {

using Clock = std::chrono::steady_clock;

// Enough for many home-automation clients at once; more wait in the listen queue.
constexpr std::size_t kMaxClients = 128;
constexpr int kListenBacklog = 128;
// A client that sends more than this without waiting for answers is read no further until
// its commands have been answered.
constexpr std::size_t kMaxUnread = 4096;
// A client that does not read its answers is dropped once this much waits for it.
constexpr std::size_t kMaxUnsent = 1 << 20;
constexpr std::string_view kNoAnswer = "the app did not answer in time";

std::string os_error() {
  return std::error_code(errno, std::generic_category()).message();
}

// Answers from the app's main thread, for the socket's thread to pick up. Shared with every
// call in flight, so that a late answer after the socket has gone lands safely.
class Inbox {
 public:
  struct Answer {
    std::uint64_t job = 0;
    Expected<SendReply> reply;
  };

  Inbox() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Inbox() {
    if (wake_fd_ >= 0) ::close(wake_fd_);
  }
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  int wake_fd() const { return wake_fd_; }
  void post(std::uint64_t job, Expected<SendReply> reply) {
    {
      std::lock_guard lock(mutex_);
      answers_.push_back(Answer{job, std::move(reply)});
    }
    wake();
  }
  void wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t wrote = ::write(wake_fd_, &one, sizeof one);
  }
  std::vector<Answer> take() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(wake_fd_, &count, sizeof count);
    std::lock_guard lock(mutex_);
    return std::exchange(answers_, {});
  }

 private:
  int wake_fd_;
  std::mutex mutex_;
  std::vector<Answer> answers_;
};

struct Client {
  int fd = -1;
  std::string unread;
  std::string unsent;
  bool busy = false;    // a command of it waits for the app
  bool broken = false;  // to be dropped at the end of the round
};

// Key presses for one command: a SEND_ONCE with its repeats, or a held key.
struct Job {
  std::uint64_t client = 0;
  LircdCommand command;
  bool held = false;
  int presses_left = 0;
  bool answered = false;       // the client has its reply
  AppCallPtr<SendReply> call;  // the press in flight, if any
  Clock::time_point deadline{};
  Clock::time_point next_press{};
};

}  // namespace

class LircdSocket::Impl {
 public:
  Impl(AppGateway& app, std::filesystem::path path, int listener, LircdSocketOptions options)
      : app_(app),
        path_(std::move(path)),
        listener_(listener),
        options_(std::move(options)),
        inbox_(std::make_shared<Inbox>()) {
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0) socket_file_ = std::pair{info.st_dev, info.st_ino};
    thread_ = std::thread([this] { run(); });
  }
  ~Impl() { stop(); }

  void stop() {
    std::call_once(stopped_, [this] {
      stopping_ = true;
      inbox_->wake();
      if (thread_.joinable()) thread_.join();
      for (auto& [id, job] : jobs_)
        if (job.call) job.call->abandon();
      for (auto& [id, client] : clients_) ::close(client.fd);
      ::close(listener_);
      // Only the file this socket made: another run may have taken the path since.
      struct stat info {};
      if (socket_file_ && ::stat(path_.c_str(), &info) == 0 &&
          std::pair{info.st_dev, info.st_ino} == *socket_file_) {
        ::unlink(path_.c_str());
      }
    });
  }

 private:
  void run();
  std::vector<pollfd> poll_set(std::vector<std::uint64_t>& ids) const;
  int poll_timeout() const;
  void accept_clients();
  void serve_client(std::uint64_t id, short events);
  void read_commands(std::uint64_t id);
  void handle(std::uint64_t id, Client& client, LircdCommand command);
  void stop_held(std::uint64_t id, const LircdCommand& command);
  void press_due_keys();
  void press(std::uint64_t job_id, Job& job);
  void take_answer(std::uint64_t job_id, const Expected<SendReply>& reply);
  void answer(std::uint64_t client_id, const std::string& text);
  void end_job(std::uint64_t job_id);
  void free_client(std::uint64_t id);
  void drop_client(std::uint64_t id);
  void drop_broken_clients();
  bool write_out(Client& client);

  AppGateway& app_;
  const std::filesystem::path path_;
  const int listener_;
  LircdSocketOptions options_;
  std::shared_ptr<Inbox> inbox_;
  const LircdRemotes remotes_;
  std::optional<std::pair<dev_t, ino_t>> socket_file_;

  std::map<std::uint64_t, Client> clients_;
  std::map<std::uint64_t, Job> jobs_;
  std::optional<std::uint64_t> held_;
  std::uint64_t next_id_ = 1;
  bool commanded_ = false;

  std::atomic<bool> stopping_{false};
  std::once_flag stopped_;
  std::thread thread_;
};

void LircdSocket::Impl::run() {
  while (!stopping_) {
    std::vector<std::uint64_t> ids;
    std::vector<pollfd> fds = poll_set(ids);
    if (::poll(fds.data(), fds.size(), poll_timeout()) < 0 && errno != EINTR) return;
    if (stopping_) return;
    if (fds[0].revents != 0) {
      for (Inbox::Answer& answer : inbox_->take()) take_answer(answer.job, answer.reply);
    }
    if (fds.size() > 1 && fds[1].fd == listener_ && fds[1].revents != 0) accept_clients();
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const pollfd& fd = fds[fds.size() - ids.size() + i];
      if (fd.revents != 0) serve_client(ids[i], fd.revents);
    }
    press_due_keys();
    drop_broken_clients();
  }
}

std::vector<pollfd> LircdSocket::Impl::poll_set(std::vector<std::uint64_t>& ids) const {
  std::vector<pollfd> fds{{inbox_->wake_fd(), POLLIN, 0}};
  if (clients_.size() < kMaxClients) fds.push_back({listener_, POLLIN, 0});
  for (const auto& [id, client] : clients_) {
    short events = POLLRDHUP;
    if (client.unread.size() < kMaxUnread) events |= POLLIN;
    if (!client.unsent.empty()) events |= POLLOUT;
    fds.push_back({client.fd, events, 0});
    ids.push_back(id);
  }
  return fds;
}

int LircdSocket::Impl::poll_timeout() const {
  std::optional<Clock::time_point> next;
  for (const auto& [id, job] : jobs_) {
    const Clock::time_point due = job.call ? job.deadline : job.next_press;
    if (!next || due < *next) next = due;
  }
  // A press whose answer is on its way waits without a deadline; the answer wakes the loop.
  constexpr std::chrono::milliseconds kLongest{60'000};
  if (!next || *next - Clock::now() > kLongest)
    return next ? static_cast<int>(kLongest.count()) : -1;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

void LircdSocket::Impl::accept_clients() {
  while (clients_.size() < kMaxClients) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    clients_.emplace(next_id_++, Client{fd, {}, {}, false, false});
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
      client.unread.append(buffer, static_cast<std::size_t>(got));
      read_commands(id);
      return;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    return drop_client(id);  // gone, even mid-command: its answer has no one to go to
  }
  if ((events & (POLLRDHUP | POLLHUP | POLLERR)) != 0) drop_client(id);
}

void LircdSocket::Impl::read_commands(std::uint64_t id) {
  while (true) {
    auto found = clients_.find(id);
    if (found == clients_.end()) return;
    Client& client = found->second;
    if (client.busy || client.broken) return;
    const std::size_t end = client.unread.find('\n');
    if (end == std::string::npos) {
      if (client.unread.size() <= kLircdMaxLine) return;
      // As lircd does, a client that sends no line end in a whole packet is let go.
      answer(id, lircd_error(client.unread.substr(0, kLircdMaxLine) + "\n", "bad send packet"));
      client.broken = true;
      return;
    }
    const std::string line = client.unread.substr(0, end);
    client.unread.erase(0, end + 1);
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
      return stop_held(id, command);
    case LircdAction::SendOnce:
      if (held_) return answer(id, lircd_error(command.echo, "busy: repeating"));
      break;
    case LircdAction::SendStart:
      if (held_) return answer(id, lircd_error(command.echo, "already repeating"));
      break;
  }
  const std::uint64_t job_id = next_id_++;
  Job& job = jobs_[job_id];
  job.client = id;
  job.held = command.action == LircdAction::SendStart;
  job.presses_left = 1 + (job.held ? kLircdMaxRepeats : command.repeats);
  job.command = std::move(command);
  job.next_press = Clock::now();
  if (job.held) held_ = job_id;
  client.busy = true;
  press(job_id, job);
}

void LircdSocket::Impl::stop_held(std::uint64_t id, const LircdCommand& command) {
  const auto job = held_ ? jobs_.find(*held_) : jobs_.end();
  // A held key counts once its first press has gone out, when its client was told so.
  if (job == jobs_.end() || !job->second.answered) {
    return answer(id, lircd_error(command.echo, "not repeating"));
  }
  const LircdCommand& held = job->second.command;
  // Without a remote, SEND_STOP lets go of whatever key is held.
  if ((!command.remote.empty() && command.remote != held.remote) ||
      (!command.key.key.empty() && command.key.key != held.key.key)) {
    return answer(id, lircd_error(command.echo, "not repeating"));
  }
  end_job(job->first);
  answer(id, lircd_success(command.echo));
}

void LircdSocket::Impl::press_due_keys() {
  const Clock::time_point now = Clock::now();
  std::vector<std::uint64_t> given_up;
  for (auto& [id, job] : jobs_) {
    if (!job.call && job.presses_left > 0 && job.next_press <= now) {
      press(id, job);
    } else if (job.call && job.deadline <= now) {
      // Taken already, the answer is on its way; otherwise the press will never happen.
      if (job.call->abandon()) {
        given_up.push_back(id);
      } else {
        job.deadline = Clock::time_point::max();
      }
    }
  }
  for (const std::uint64_t id : given_up) take_answer(id, Error{std::string(kNoAnswer)});
}

void LircdSocket::Impl::press(std::uint64_t job_id, Job& job) {
  const std::shared_ptr<Inbox> inbox = inbox_;
  job.call = std::make_shared<AppCall<SendReply>>(
      [inbox, job_id](Expected<SendReply> reply) { inbox->post(job_id, std::move(reply)); });
  const Clock::time_point now = Clock::now();
  job.deadline = now + app_.answer_timeout();
  job.next_press =
      std::max(now, job.next_press) + std::chrono::microseconds(job.command.repeat_interval_us);
  app_.send_key(job.command.key, job.call);
}

void LircdSocket::Impl::take_answer(std::uint64_t job_id, const Expected<SendReply>& reply) {
  auto found = jobs_.find(job_id);
  if (found == jobs_.end()) return;  // stopped, or its client has gone
  Job& job = found->second;
  job.call.reset();
  std::optional<std::string> failure;
  if (!reply) {
    failure = reply.error();
  } else if (reply->outcome != SendOutcome::Done) {
    failure = reply->reason;
  } else if (!reply->sent) {
    failure = "transmission failed";  // lircd's words; the app has shown its toast
  }
  if (failure) {
    if (!job.answered) answer(job.client, lircd_error(job.command.echo, *failure));
    return end_job(job_id);
  }
  --job.presses_left;
  const std::uint64_t client = job.client;
  const bool released = job.held && !job.answered;
  if (!job.answered && (job.held || job.presses_left == 0)) {
    job.answered = true;
    answer(client, lircd_success(job.command.echo));
  }
  if (job.presses_left == 0) {
    end_job(job_id);
  } else if (released) {
    free_client(client);  // a held key keeps going while its client sends more
  }
}

void LircdSocket::Impl::answer(std::uint64_t client_id, const std::string& text) {
  auto found = clients_.find(client_id);
  if (found == clients_.end()) return;
  Client& client = found->second;
  client.unsent += text;
  if (!write_out(client)) client.broken = true;
}

void LircdSocket::Impl::end_job(std::uint64_t job_id) {
  auto found = jobs_.find(job_id);
  if (found == jobs_.end()) return;
  if (found->second.call) found->second.call->abandon();
  const std::uint64_t client_id = found->second.client;
  // A held key's client was free once its first press had gone out.
  const bool client_waited = !found->second.held || !found->second.answered;
  if (held_ == job_id) held_.reset();
  jobs_.erase(found);
  if (client_waited) free_client(client_id);
}

void LircdSocket::Impl::free_client(std::uint64_t id) {
  auto found = clients_.find(id);
  if (found == clients_.end()) return;
  found->second.busy = false;
  read_commands(id);
}

void LircdSocket::Impl::drop_client(std::uint64_t id) {
  auto found = clients_.find(id);
  if (found == clients_.end()) return;
  ::close(found->second.fd);
  clients_.erase(found);
  // Its sends in progress end with it, having no one to answer; a key it holds stays held, as
  // with lircd, for irsend sends SEND_START and SEND_STOP on connections of their own.
  std::vector<std::uint64_t> orphaned;
  for (const auto& [job_id, job] : jobs_)
    if (job.client == id && !(job.held && job.answered)) orphaned.push_back(job_id);
  for (const std::uint64_t job_id : orphaned) end_job(job_id);
}

void LircdSocket::Impl::drop_broken_clients() {
  std::vector<std::uint64_t> broken;
  for (const auto& [id, client] : clients_)
    if (client.broken) broken.push_back(id);
  for (const std::uint64_t id : broken) drop_client(id);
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

namespace {

// A socket file at `path` that nobody listens on any more.
bool stale_socket(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool refused =
      ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
      errno == ECONNREFUSED;
  ::close(probe);
  return refused;
}

}  // namespace

Expected<std::unique_ptr<LircdSocket>> LircdSocket::start(AppGateway& app,
                                                          const std::filesystem::path& path,
                                                          LircdSocketOptions options) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.native().size() >= sizeof address.sun_path) {
    return Error{"--lircd-socket: the path must have 1 to " +
                 std::to_string(sizeof address.sun_path - 1) + " characters"};
  }
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const std::string where = "--lircd-socket " + path.string() + ": ";
  if (stale_socket(path)) ::unlink(path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Error{where + os_error()};
  // Set before bind, the mode is the new file's from its first moment: no other user can
  // connect in between.
  if (::fchmod(fd, 0600) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const std::string why = errno == EADDRINUSE ? "in use (another lircd or app listens there, "
                                                  "or it is not a socket)"
                                                : os_error();
    ::close(fd);
    return Error{where + why};
  }
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd, kListenBacklog) != 0) {
    const std::string why = os_error();
    ::unlink(path.c_str());
    ::close(fd);
    return Error{where + why};
  }
  return std::unique_ptr<LircdSocket>(
      new LircdSocket(std::make_unique<Impl>(app, path, fd, std::move(options))));
}

LircdSocket::LircdSocket(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
LircdSocket::~LircdSocket() {
  stop();
}
void LircdSocket::stop() {
  impl_->stop();
}

}  // namespace tvremote
