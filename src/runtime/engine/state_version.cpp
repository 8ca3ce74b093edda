#include "runtime/engine/state_version.hpp"

#include <utility>

namespace tvremote {

void StateVersion::bump() {
  {
    // Incremented under the lock so a waiter cannot miss the change between its check and its
    // wait.
    std::lock_guard lock(mutex_);
    ++version_;
    if (listener_) listener_();
  }
  changed_.notify_all();
}

std::uint64_t StateVersion::wait_for_change(std::uint64_t since,
                                            std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return version_.load() != since; });
  return version_.load();
}

void StateVersion::set_listener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

}  // namespace tvremote
