#include "app/lirc/lircd_mailbox.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace tvremote {

LircdMailbox::LircdMailbox() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

LircdMailbox::~LircdMailbox() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void LircdMailbox::post(Letter letter) {
  {
    std::lock_guard lock(mutex_);
    letters_.push_back(std::move(letter));
  }
  wake();
}

void LircdMailbox::wake() const {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t wrote = ::write(wake_fd_, &one, sizeof one);
}

std::vector<LircdMailbox::Letter> LircdMailbox::take() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t got = ::read(wake_fd_, &count, sizeof count);
  std::lock_guard lock(mutex_);
  return std::exchange(letters_, {});
}

}  // namespace tvremote
