#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace tvremote {

// Resumes suspended routines. Routines are addressed by id, so a routine that ended (its
// object was destroyed) is skipped instead of resumed.
class RoutineScheduler {
 public:
  virtual ~RoutineScheduler() = default;
  // Resume routine `routine_id` after `seconds` of frame time (0: in the current or the next
  // frame). Main thread only.
  virtual void resume_after(std::uint64_t routine_id, float seconds) = 0;
};

// A routine: a coroutine that belongs to a scene object and ends with it. Start one with
// Engine::start_routine; it runs at once up to its first co_await.
class Routine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    std::uint64_t id = 0;
    std::exception_ptr exception;

    Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  // Hands the coroutine to the engine, which destroys it when it ends.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// co_await wait_seconds(2.17f): resumes after that much frame time.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const {
    handle.promise().scheduler->resume_after(handle.promise().id, seconds);
  }
  void await_resume() const noexcept {}
};
inline WaitSeconds wait_seconds(float seconds) {
  return WaitSeconds{seconds};
}

// The result of an operation that completes later on the main thread. Copies share one
// state: the producer keeps a copy and calls complete(); a routine co_awaits another.
template <class T>
class Pending {
 public:
  Pending() : state_(std::make_shared<State>()) {}

  // Main thread only; a second completion is ignored.
  void complete(T value) {
    if (state_->value) return;
    state_->value = std::move(value);
    if (state_->scheduler != nullptr) state_->scheduler->resume_after(state_->waiter, 0);
  }
  bool done() const { return state_->value.has_value(); }
  const T& value() const { return *state_->value; }

  bool await_ready() const noexcept { return done(); }
  void await_suspend(Routine::Handle handle) {
    state_->scheduler = handle.promise().scheduler;
    state_->waiter = handle.promise().id;
  }
  T await_resume() { return *state_->value; }

 private:
  struct State {
    std::optional<T> value;
    RoutineScheduler* scheduler = nullptr;
    std::uint64_t waiter = 0;
  };
  std::shared_ptr<State> state_;
};

}  // namespace tvremote
