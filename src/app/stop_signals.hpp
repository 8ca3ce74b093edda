#pragma once

#include <functional>
#include <thread>

namespace tvremote {

// Turns SIGINT and SIGTERM into a call of `on_stop` on a thread of its own, so that nothing
// but the kernel runs in signal context. Construct it before any other thread starts: the
// signals are blocked in the calling thread, and threads started later inherit that.
class StopSignals {
 public:
  explicit StopSignals(std::function<void()> on_stop);
  // Ends the watching thread and unblocks the signals again.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  void watch();

  std::function<void()> on_stop_;
  int signal_fd_ = -1;
  int wake_fd_ = -1;
  std::thread watcher_;
};

}  // namespace tvremote
