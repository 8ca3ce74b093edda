#include "fakes/virtual_time.hpp"

#include <algorithm>
#include <stdexcept>

namespace tvremote {

void run_frame_after(RuntimeEngine& engine, VirtualClock& clock, double seconds) {
  clock.advance(seconds);
  engine.run_frame();
}

void fast_forward(RuntimeEngine& engine, VirtualClock& clock, double seconds,
                  double frame_seconds) {
  if (!(frame_seconds > 0) || !(seconds >= 0)) {
    throw std::invalid_argument(
        "fast_forward: needs a time of 0 or more and frames a positive "
        "time apart");
  }
  const double end = clock.now() + seconds;
  while (clock.now() < end) {
    // Landing on `end` itself, not on a sum of steps, keeps rounding from leaving a sliver.
    clock.advance_to(std::min(clock.now() + frame_seconds, end));
    engine.run_frame();
  }
}

}  // namespace tvremote
