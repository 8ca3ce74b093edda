#include "fakes/virtual_clock.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace tvremote {

void VirtualClock::advance(double seconds) {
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
