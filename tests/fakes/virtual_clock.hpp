#pragma once

#include "runtime/engine/clock.hpp"

namespace tvremote {

// Time that moves only when a test moves it, so timed behaviour is tested without sleeping.
// Starts at 0. Main thread only.
class VirtualClock final : public Clock {
 public:
  double now() const override { return now_; }
  double now_counting_sleep() const override { return now_ + slept_; }
  // Moves time forward; a negative or non-finite step throws std::invalid_argument.
  void advance(double seconds);
  // Moves time forward to `time`; an earlier or non-finite time throws std::invalid_argument.
  void advance_to(double time);
  // The machine sleeps for `seconds`: only now_counting_sleep() moves. The same checks as
  // advance().
  void sleep(double seconds);

 private:
  double now_ = 0;
  double slept_ = 0;
};

}  // namespace tvremote
