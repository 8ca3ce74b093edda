/*
 * Blocks the two signals so that they stay pending, and lets a thread poll a signalfd for them.
 * The callback runs there as ordinary code, once per signal read. The destructor ends the loop
 * through an eventfd.
 */
#include "app/stop_signals.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/os_error.hpp"

namespace tvremote {
namespace {

sigset_t stop_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string("cannot watch for SIGINT and SIGTERM: ") + what + ": " +
                           last_os_error());
}

}  // namespace

StopSignals::StopSignals(std::function<void()> on_stop) : on_stop_(std::move(on_stop)) {
  const sigset_t set = stop_signal_set();
  // Blocking comes before signalfd: an unblocked signal would take its default action and end the
  // process.
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) fail("pthread_sigmask");
  signal_fd_ = signalfd(-1, &set, SFD_CLOEXEC);
  if (signal_fd_ < 0) fail("signalfd");
  wake_fd_ = eventfd(0, EFD_CLOEXEC);
  if (wake_fd_ < 0) {
    // A throwing constructor runs no destructor, so the descriptor is closed here.
    close(signal_fd_);
    fail("eventfd");
  }
  watcher_ = std::thread([this] { watch(); });
}

StopSignals::~StopSignals() {
  // An eventfd write fails only when interrupted: its counter cannot overflow from one.
  const std::uint64_t one = 1;
  while (write(wake_fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  // Joining before the closes keeps the thread from polling closed descriptors.
  watcher_.join();
  close(wake_fd_);
  close(signal_fd_);
  const sigset_t set = stop_signal_set();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void StopSignals::watch() {
  pollfd fds[] = {{signal_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  while (true) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked first, so a signal arriving together with the wake-up no longer calls on_stop_.
    if (fds[1].revents != 0) return;
    signalfd_siginfo info{};
    if (fds[0].revents != 0 && read(signal_fd_, &info, sizeof info) == sizeof info) on_stop_();
  }
}

}  // namespace tvremote
