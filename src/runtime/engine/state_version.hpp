#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace tvremote {

// A counter of changes to what a snapshot of the screen would show (shown flags, texts, slider
// values, highlights, scene loads, objects added or destroyed, vibrations, quitting, toasts,
// ad overlays). Whoever changes such state bumps it; a reader that saw version v waits for a
// newer one instead of polling. Any thread.
class StateVersion {
 public:
  void bump();
  std::uint64_t current() const { return version_.load(); }
  // Blocks until the version differs from `since` or `timeout` passes; returns the version
  // then (equal to `since` on a time-out).
  std::uint64_t wait_for_change(std::uint64_t since, std::chrono::milliseconds timeout);
  // Called after each bump, on the bumping thread and under the version's lock, so that once
  // set_listener({}) has returned it is never called again: it must be quick and must not bump.
  // One listener at a time.
  void set_listener(std::function<void()> listener);

 private:
  std::atomic<std::uint64_t> version_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> listener_;
};

}  // namespace tvremote
