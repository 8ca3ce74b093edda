#include "runtime/engine/clock.hpp"

#include <time.h>

#include <chrono>

namespace tvremote {

double RealClock::now() const {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double RealClock::now_counting_sleep() const {
  timespec since_boot{};
  // CLOCK_BOOTTIME cannot fail on Linux since 2.6.39; steady time is the fallback anyway.
  if (clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0) return now();
  return static_cast<double>(since_boot.tv_sec) + static_cast<double>(since_boot.tv_nsec) * 1e-9;
}

}  // namespace tvremote
