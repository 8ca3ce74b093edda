/*
 * Runs posted tasks one after another on a single thread that the first post starts. post and the
 * destructor change the queue or the stop flag under one mutex and signal the loop in run, which
 * signals wait_idle back once nothing is queued or running.
 */
#include "runtime/java/android_ui_thread.hpp"

#include <exception>
#include <string>
#include <utility>

namespace tvremote {

AndroidUiThread::AndroidUiThread(Log& log) : log_(log) {}

AndroidUiThread::~AndroidUiThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void AndroidUiThread::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // Under the lock, which the new thread takes first: it sees the task and a whole object.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  work_.notify_one();
}

bool AndroidUiThread::wait_idle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return tasks_.empty() && !busy_; });
}

void AndroidUiThread::run() {
  id_ = std::this_thread::get_id();
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, and everything queued has run
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    // Set before the lock is released: the queue may already be empty while this task runs, and
    // wait_idle must not take that for idle.
    busy_ = true;
    // Unlocked so that the task itself may post.
    lock.unlock();
    try {
      task();
    } catch (const std::exception& error) {
      log_.error(std::string("Android UI thread: uncaught exception: ") + error.what());
    } catch (...) {
      log_.error("Android UI thread: uncaught exception that is not a std::exception");
    }
    lock.lock();
    busy_ = false;
    if (tasks_.empty()) idle_.notify_all();
  }
}

}  // namespace tvremote
