#pragma once

#include <atomic>
#include <mutex>
#include <stop_token>

#include "runtime/engine/main_waiter.hpp"
#include "runtime/engine/runtime_engine.hpp"

namespace tvremote {

// The app launches when its page is first opened, so that a person sees it from its loading
// screen on; a stop signal before that ends the wait too. The main thread serves while it waits.
class LaunchGate {
 public:
  // Any thread.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    if (waiter_ != nullptr) waiter_->wake();
  }
  // Main thread.
  void wait(MainWaiter& waiter) {
    std::unique_lock lock(mutex_);
    waiter_ = &waiter;
    while (!open_) {
      lock.unlock();
      waiter.wait(std::nullopt);
      lock.lock();
    }
    waiter_ = nullptr;
  }

 private:
  std::mutex mutex_;
  bool open_ = false;
  MainWaiter* waiter_ = nullptr;  // while a wait runs
};

// A stop signal may come before the engine runs; it then ends the run as soon as it starts.
// It also ends any wait of the store for another process's lock, which would hold the loop.
class StopRequest {
 public:
  explicit StopRequest(LaunchGate& launch) : launch_(launch) {}
  void request() {
    requested_ = true;
    source_.request_stop();
    if (RuntimeEngine* engine = engine_.load()) engine->stop();
    launch_.open();
  }
  bool requested() const { return requested_; }
  std::stop_token token() const { return source_.get_token(); }
  void attach(RuntimeEngine& engine) {
    engine_ = &engine;
    if (requested_) engine.stop();
  }
  void detach() { engine_ = nullptr; }

 private:
  LaunchGate& launch_;
  std::atomic<bool> requested_{false};
  std::atomic<RuntimeEngine*> engine_{nullptr};
  std::stop_source source_;
};

}  // namespace tvremote
