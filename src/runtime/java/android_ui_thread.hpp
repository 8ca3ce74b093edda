#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/log.hpp"

namespace tvremote {

// The Android UI thread: a second thread with its own queue, on which toasts are made and
// shown, started by the first task (a command that shows no toast never pays for a thread).
// Tasks run one at a time in the order they were posted. An exception escaping a task
// is logged at error level and the thread goes on, so a failing toast never ends the run.
class AndroidUiThread {
 public:
  explicit AndroidUiThread(Log& log);
  // Runs what is still queued, then joins the thread.
  ~AndroidUiThread();
  AndroidUiThread(const AndroidUiThread&) = delete;
  AndroidUiThread& operator=(const AndroidUiThread&) = delete;

  // Any thread.
  void post(std::function<void()> task);
  // Any thread but this one: blocks until the queue is empty and no task runs, or `timeout`
  // passes; true when idle.
  bool wait_idle(std::chrono::milliseconds timeout);
  // True on the UI thread itself.
  bool is_current() const { return std::this_thread::get_id() == id_.load(); }

 private:
  void run();

  Log& log_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  std::atomic<std::thread::id> id_{};
  std::thread thread_;
};

}  // namespace tvremote
