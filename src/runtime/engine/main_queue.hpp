#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "platform/mailbox.hpp"
#include "platform/scene_object.hpp"
#include "runtime/engine/main_waiter.hpp"

namespace tvremote {

// Work posted to the main thread from any thread, through a Mailbox: the main thread takes the
// whole queue at once and runs it outside the lock, so a task may post again: that one waits for
// the next take.
class MainQueue {
 public:
  using Deadline = MainWaiter::Deadline;

  struct Task {
    std::function<void()> run;
    ObjectId owner = kNoObject;  // skipped when this object is gone
    // Cuts a wait for the next frame slot short. A task that is not urgent waits for the slot
    // (but still ends an idle wait), so work that a frame itself causes cannot make frames come
    // faster than the frame rate.
    bool urgent = true;
  };

  // Any thread; wakes a waiting main thread.
  void post(Task task);
  // Main thread: every task posted so far, in posting order.
  std::vector<Task> take_all();
  // Any thread: whether a task waits to be taken.
  bool has_tasks();

  // Main thread: blocks until an urgent task is waiting or wake() was called (that wake-up is
  // then used up), or until `slot`. The waiter's work runs meanwhile.
  void wait_for_slot(std::chrono::steady_clock::time_point slot);
  // Main thread: like wait_for_slot(), but any task ends the wait, and it lasts until
  // `deadline` when there is one (a timer's), else for as long as it takes.
  void wait_for_work(Deadline deadline);
  // Main thread: blocks until `deadline` whatever is posted or woken, running the waiter's work
  // meanwhile.
  void wait_whatever_comes(std::chrono::steady_clock::time_point deadline);
  // Main thread: runs the waiter's work that is ready now, without waiting.
  void run_ready_work();
  // Any thread: ends a wait() without posting.
  void wake();

  // Main thread, while no wait runs: waits run `waiter`'s work (none: they only block). It must
  // outlive its use; from the call that replaces it on, no thread reaches the old one.
  void set_waiter(MainWaiter* waiter);

 private:
  template <class Ends>
  void wait(Deadline deadline, const Ends& ends);

  Mailbox<Task> tasks_;
  MainWaiter* waiter_ = nullptr;  // the main thread's alone
};

}  // namespace tvremote
