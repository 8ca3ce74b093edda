#include "runtime/engine/main_queue.hpp"

#include <utility>

namespace tvremote {

void MainQueue::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (task.urgent) ++urgent_;
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

std::vector<MainQueue::Task> MainQueue::take_all() {
  std::vector<Task> taken;
  std::lock_guard lock(mutex_);
  taken.swap(tasks_);
  urgent_ = 0;
  return taken;
}

void MainQueue::wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::unique_lock lock(mutex_);
  if (deadline) {
    ready_.wait_until(lock, *deadline, [&] { return woken_ || urgent_ > 0; });
  } else {
    ready_.wait(lock, [&] { return woken_ || !tasks_.empty(); });
  }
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
