/*
 * Moves a test clock by hand: each mover checks its argument and throws before it changes a total,
 * so a refused step leaves the clock as it was.
 */
#include "fakes/virtual_clock.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace tvremote {

namespace {

void require_forward_step(const char* what, double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    throw std::invalid_argument(std::string(what) +
                                ": time only moves forward, by a finite step; got " +
                                std::to_string(seconds));
  }
}

}  // namespace

void VirtualClock::advance(double seconds) {
  require_forward_step("VirtualClock::advance", seconds);
  now_ += seconds;
}

void VirtualClock::sleep(double seconds) {
  require_forward_step("VirtualClock::sleep", seconds);
  slept_ += seconds;
}

void VirtualClock::advance_to(double time) {
  // NaN compares false with everything, so isfinite() has to catch it; a time equal to now_ passes
  // and changes nothing.
  if (!std::isfinite(time) || time < now_) {
    throw std::invalid_argument("VirtualClock::advance_to: time only moves forward; it is " +
                                std::to_string(now_) + ", asked for " + std::to_string(time));
  }
  now_ = time;
}

}  // namespace tvremote
