/*
 * Ties the mailbox to an eventfd, so that a thread sleeping in poll wakes when the doorbell adds
 * one to its counter.
 */
#include "app/lirc/lircd_mailbox.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace tvremote {

LircdMailbox::LircdMailbox()
    : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), letters_([fd = wake_fd_] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t wrote = ::write(fd, &one, sizeof one);
      }) {}

LircdMailbox::~LircdMailbox() {
  // No post rings the eventfd once it is closed.
  letters_.close();
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

std::vector<LircdMailbox::Letter> LircdMailbox::take() {
  std::uint64_t count = 0;
  // Reading resets the counter. It comes before take_all(), so the ring of a later letter is not
  // lost.
  [[maybe_unused]] const ssize_t got = ::read(wake_fd_, &count, sizeof count);
  letters_.use_wake();
  return letters_.take_all();
}

}  // namespace tvremote
