/*
 * Blocks the main thread between frames in one of two ways: on the mailbox itself, or, once a
 * waiter is set, inside the waiter, which the mailbox's doorbell wakes. Both ways share the same
 * end conditions, so callers need not know which one runs.
 */
#include "runtime/engine/main_queue.hpp"

#include <algorithm>
#include <thread>
#include <utility>

namespace tvremote {

namespace {

bool any_task(const std::vector<MainQueue::Task>& tasks) {
  return !tasks.empty();
}

// Tasks that are not urgent stay queued without ending the slot wait.
bool an_urgent_task(const std::vector<MainQueue::Task>& tasks) {
  return std::ranges::any_of(tasks, &MainQueue::Task::urgent);
}

}  // namespace

void MainQueue::post(Task task) {
  tasks_.post(std::move(task));
}

std::vector<MainQueue::Task> MainQueue::take_all() {
  return tasks_.take_all();
}

bool MainQueue::has_tasks() {
  return !tasks_.empty();
}

void MainQueue::wait_for_slot(std::chrono::steady_clock::time_point slot) {
  wait(slot, an_urgent_task);
}

void MainQueue::wait_for_work(Deadline deadline) {
  wait(deadline, any_task);
}

template <class Ends>
void MainQueue::wait(Deadline deadline, const Ends& ends) {
  if (waiter_ == nullptr) {
    tasks_.wait(deadline, ends);
    return;
  }
  // The waiter may return early, so the condition is checked again each round; with no deadline
  // only `ends` or a wake-up stops the loop.
  while (!tasks_.ready(ends) && (!deadline || std::chrono::steady_clock::now() < *deadline)) {
    waiter_->wait(deadline);
  }
  // Uses up the wake-up, which would otherwise end the next wait too.
  tasks_.use_wake();
}

// A post still wakes the waiter, hence the loop back to waiting until the time is reached.
void MainQueue::wait_whatever_comes(std::chrono::steady_clock::time_point deadline) {
  if (waiter_ == nullptr) {
    std::this_thread::sleep_until(deadline);
    return;
  }
  while (std::chrono::steady_clock::now() < deadline) waiter_->wait(deadline);
}

void MainQueue::run_ready_work() {
  if (waiter_ != nullptr) waiter_->run_ready();
}

void MainQueue::wake() {
  tasks_.wake();
}

void MainQueue::set_waiter(MainWaiter* waiter) {
  waiter_ = waiter;
  // The waiter is rung under the mailbox's lock, so once it is replaced no thread reaches it.
  tasks_.set_doorbell(waiter == nullptr ? Mailbox<Task>::Doorbell()
                                        : Mailbox<Task>::Doorbell([waiter] { waiter->wake(); }));
}

}  // namespace tvremote
