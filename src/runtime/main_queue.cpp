/*
 * Hands tasks from posting threads to a consumer that waits and then takes the whole batch. wait
 * leaves the tasks queued, and wake ends a wait without a task.
 */
#include "runtime/main_queue.hpp"

#include <utility>

namespace tvremote {

void MainQueue::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

std::vector<MainQueue::Task> MainQueue::take_all() {
  std::vector<Task> taken;
  std::lock_guard lock(mutex_);
  // Swapped out whole, so the caller can run the tasks without holding the lock.
  taken.swap(tasks_);
  return taken;
}

void MainQueue::wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::unique_lock lock(mutex_);
  auto ready = [&] { return woken_ || !tasks_.empty(); };
  if (deadline) {
    ready_.wait_until(lock, *deadline, ready);
  } else {
    ready_.wait(lock, ready);
  }
  // A wake that came before the wait is remembered until here; several merge into one.
  woken_ = false;
}

void MainQueue::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  ready_.notify_one();
}

}  // namespace tvremote
