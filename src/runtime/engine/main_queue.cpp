/*
 * Hands tasks from other threads to the main thread and blocks that thread between frames. One
 * mutex guards the tasks, the urgent count, the wake flag and the waiter. Posting or waking
 * changes that state under the lock and then signals either the waiter or the condition variable,
 * whichever the main thread is blocked on.
 */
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

bool MainQueue::has_tasks() {
  std::lock_guard lock(mutex_);
  return !tasks_.empty();
}

void MainQueue::wait_for_slot(std::chrono::steady_clock::time_point slot) {
  wait(slot, false);
}

void MainQueue::wait_for_work(Deadline deadline) {
  wait(deadline, true);
}

void MainQueue::wait(Deadline deadline, bool any_task_ends_it) {
  std::unique_lock lock(mutex_);
  if (waiter_ == nullptr) {
    const auto over = [&] { return wait_is_over(any_task_ends_it); };
    if (deadline) {
      ready_.wait_until(lock, *deadline, over);
    } else {
      ready_.wait(lock, over);
    }
  } else {
    MainWaiter& waiter = *waiter_;
    while (!wait_is_over(any_task_ends_it) &&
           (!deadline || std::chrono::steady_clock::now() < *deadline)) {
      // The waiter runs without the lock, so its work can post tasks. A post that lands before
      // waiter.wait() starts is not lost, since MainWaiter::wake() also makes the next wait return
      // soon.
      lock.unlock();
      waiter.wait(deadline);
      lock.lock();
    }
  }
  // Cleared however the wait ended, so a wake() that came together with a task or the deadline
  // does not cut the next wait short.
  woken_ = false;
}

void MainQueue::wait_whatever_comes(std::chrono::steady_clock::time_point deadline) {
  MainWaiter* waiter = current_waiter();
  if (waiter == nullptr) {
    std::this_thread::sleep_until(deadline);
    return;
  }
  while (std::chrono::steady_clock::now() < deadline) waiter->wait(deadline);
}

void MainQueue::run_ready_work() {
  if (MainWaiter* waiter = current_waiter()) waiter->run_ready();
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

MainWaiter* MainQueue::current_waiter() {
  std::lock_guard lock(mutex_);
  return waiter_;
}

bool MainQueue::wait_is_over(bool any_task_ends_it) const {
  // With one non-urgent task queued, wait_for_work() ends but wait_for_slot() goes on.
  return woken_ || (any_task_ends_it ? !tasks_.empty() : urgent_ > 0);
}

void MainQueue::notify(std::unique_lock<std::mutex>& lock) {
  // The waiter is woken under the lock, so that once set_waiter() has replaced it no thread
  // reaches it any more.
  if (waiter_ != nullptr) {
    // Called with the mutex held, so a waiter's wake() must not call back into this queue.
    waiter_->wake();
    return;
  }
  lock.unlock();
  ready_.notify_one();
}

}  // namespace tvremote
