/*
 * Gives the run its time in seconds, from the system's steady clock or from a virtual clock that
 * moves only when told to.
 */
#include "runtime/clock.hpp"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tvremote {

double RealClock::now() const {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void VirtualClock::advance(double seconds) {
  // NaN compares false with everything, so isfinite has to catch it; a step of zero is accepted,
  // and a refused one leaves the time unchanged.
  if (!std::isfinite(seconds) || seconds < 0) {
    throw std::invalid_argument(
        "VirtualClock::advance: time only moves forward, by a finite "
        "step; got " +
        std::to_string(seconds));
  }
  now_ += seconds;
}

void VirtualClock::advance_to(double time) {
  if (!std::isfinite(time) || time < now_) {
    throw std::invalid_argument("VirtualClock::advance_to: time only moves forward; it is " +
                                std::to_string(now_) + ", asked for " + std::to_string(time));
  }
  now_ = time;
}

}  // namespace tvremote
