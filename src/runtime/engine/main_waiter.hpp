#pragma once

#include <chrono>
#include <optional>

namespace tvremote {

// How the main thread spends its waits between frames when it has work of its own besides the
// engine's (a server whose handlers it runs), so that this work needs no thread of its own and
// no hand-off between threads.
class MainWaiter {
 public:
  using Deadline = std::optional<std::chrono::steady_clock::time_point>;

  virtual ~MainWaiter() = default;

  // Main thread: does its own work until some was done, wake() was called, or `deadline` passed
  // (none: no limit). It may return early; it never busies the thread while nothing is due.
  virtual void wait(Deadline deadline) = 0;
  // Main thread: does the work that is ready now, without blocking.
  virtual void run_ready() = 0;
  // Any thread: makes the wait() that runs, or else the next one, return soon. The main thread
  // may skip the next one: the queue looks at what is posted before each wait.
  virtual void wake() = 0;
};

}  // namespace tvremote
