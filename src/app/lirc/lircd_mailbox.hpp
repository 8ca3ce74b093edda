#pragma once

// Work for the LIRC socket's thread from any other thread: the app's answers to key presses and
// the keys the receiver hears. Shared with every call in flight, so that a late answer after
// the socket has gone lands safely and is never run.

#include <functional>
#include <vector>

#include "platform/mailbox.hpp"

namespace tvremote {

// The tree's mailbox with an eventfd for a doorbell, which the socket's poll loop watches.
class LircdMailbox {
 public:
  using Letter = std::function<void()>;

  LircdMailbox();
  ~LircdMailbox();
  LircdMailbox(const LircdMailbox&) = delete;
  LircdMailbox& operator=(const LircdMailbox&) = delete;

  // Readable while letters wait: the socket's thread polls it.
  int wake_fd() const { return wake_fd_; }
  // Any thread.
  void post(Letter letter) { letters_.post(std::move(letter)); }
  // Any thread: makes the socket's thread look up from its poll.
  void wake() { letters_.wake(); }
  // The socket's thread: every letter posted so far, oldest first, to be run outside the lock.
  std::vector<Letter> take();

 private:
  // Before the mailbox, whose doorbell writes it.
  int wake_fd_;
  Mailbox<Letter> letters_;
};

}  // namespace tvremote
