#include "runtime/engine/main_queue.hpp"

#include <thread>
#include <utility>

namespace tvremote {

void MainQueue::post(Task task) {
  std::unique_lock lock(mutex_);
  if (task.urgent) ++urgent_;
  tasks_.push_back(std::move(task));
  notify(lock);
}

std::vector<MainQueue::Task> MainQueue::take_all() {
  std::vector<Task> taken;
  std::lock_guard lock(mutex_);
  taken.swap(tasks_);
  urgent_ = 0;
  return taken;
}

void MainQueue::wait(Deadline deadline) {
  std::unique_lock lock(mutex_);
  if (waiter_ == nullptr) {
    const auto over = [&] { return wait_is_over(deadline); };
    if (deadline) {
      ready_.wait_until(lock, *deadline, over);
    } else {
      ready_.wait(lock, over);
    }
  } else {
    MainWaiter& waiter = *waiter_;
    while (!wait_is_over(deadline) && (!deadline || std::chrono::steady_clock::now() < *deadline)) {
      lock.unlock();
      waiter.wait(deadline);
      lock.lock();
    }
  }
  woken_ = false;
}

void MainQueue::wait_whatever_comes(std::chrono::steady_clock::time_point deadline) {
  MainWaiter* waiter = nullptr;
  {
    std::lock_guard lock(mutex_);
    waiter = waiter_;
  }
  if (waiter == nullptr) {
    std::this_thread::sleep_until(deadline);
    return;
  }
  while (std::chrono::steady_clock::now() < deadline) waiter->wait(deadline);
}

void MainQueue::wake() {
  std::unique_lock lock(mutex_);
  woken_ = true;
  notify(lock);
}

void MainQueue::set_waiter(MainWaiter* waiter) {
  std::lock_guard lock(mutex_);
  waiter_ = waiter;
}

bool MainQueue::wait_is_over(const Deadline& deadline) const {
  return woken_ || (deadline ? urgent_ > 0 : !tasks_.empty());
}

void MainQueue::notify(std::unique_lock<std::mutex>& lock) {
  // The waiter is woken under the lock, so that once set_waiter() has replaced it no thread
  // reaches it any more.
  if (waiter_ != nullptr) {
    waiter_->wake();
    return;
  }
  lock.unlock();
  ready_.notify_one();
}

}  // namespace tvremote
