#include "runtime/engine/clock.hpp"

#include <chrono>

namespace tvremote {

double RealClock::now() const {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace tvremote
