#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tvremote {

// Items handed from any thread to the one thread that owns the mailbox. The owner takes all that
// came at once, in posting order, swapped out under the lock, and handles them outside it, so
// that handling one may post another: that one waits for the next take.
//
// The owner learns of a post through its doorbell (an eventfd, a post to an I/O loop, a waiter's
// wake-up), rung under the mailbox's lock at every post and wake(), so a doorbell only signals:
// it must neither block nor reach the mailbox. Once set_doorbell() or close() has returned, no
// thread rings the one it replaced. An owner without a doorbell blocks in wait() instead.
// Once closed, what is posted is dropped, so an answer that comes after its owner stopped lands
// nowhere; share the mailbox (std::shared_ptr) when posters may outlive the owner.
template <class Item>
class Mailbox {
 public:
  using Doorbell = std::function<void()>;
  using Deadline = std::optional<std::chrono::steady_clock::time_point>;

  explicit Mailbox(Doorbell doorbell = {}) : doorbell_(std::move(doorbell)) {}
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  // Any thread: false when the mailbox is closed and `item` was dropped.
  bool post(Item item) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    items_.push_back(std::move(item));
    ring();
    return true;
  }
  // Any thread: tells the owner without posting; the owner's next wait ends at once.
  void wake() {
    std::lock_guard lock(mutex_);
    woken_ = true;
    ring();
  }

  // The owner: every item posted so far, in posting order.
  std::vector<Item> take_all() {
    std::lock_guard lock(mutex_);
    return std::exchange(items_, {});
  }
  // Any thread: whether no item waits.
  bool empty() const {
    std::lock_guard lock(mutex_);
    return items_.empty();
  }
  // Any thread: whether wake() was called since the owner last used it up, or `ends` holds for
  // the items waiting (read under the lock).
  template <class Ends>
  bool ready(const Ends& ends) const {
    std::lock_guard lock(mutex_);
    return woken_ || ends(items_);
  }
  // The owner, without a doorbell: blocks until ready(ends) or `deadline` (none: no limit), then
  // uses up the wake().
  template <class Ends>
  void wait(Deadline deadline, const Ends& ends) {
    std::unique_lock lock(mutex_);
    const auto over = [&] { return woken_ || ends(items_); };
    if (deadline) {
      ready_.wait_until(lock, *deadline, over);
    } else {
      ready_.wait(lock, over);
    }
    woken_ = false;
  }
  // The owner, after a wait of its own (through its doorbell): uses up the wake().
  void use_wake() {
    std::lock_guard lock(mutex_);
    woken_ = false;
  }

  // The owner: from the return on, posts ring `doorbell` (none: only wait() hears them).
  void set_doorbell(Doorbell doorbell) {
    std::lock_guard lock(mutex_);
    doorbell_ = std::move(doorbell);
  }
  // Any thread: drops what waits and all that is posted from now on; the doorbell rings no more.
  void close() {
    std::vector<Item> dropped;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      dropped.swap(items_);
      doorbell_ = nullptr;
    }
    // Outside the lock: what an item holds may post as it goes.
  }

 private:
  // Under the lock.
  void ring() {
    if (doorbell_) doorbell_();
    ready_.notify_one();
  }

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Item> items_;
  bool woken_ = false;
  bool closed_ = false;
  Doorbell doorbell_;
};

}  // namespace tvremote
