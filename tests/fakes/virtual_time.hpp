#pragma once

#include "fakes/virtual_clock.hpp"
#include "runtime/engine/runtime_engine.hpp"

namespace tvremote {

// Driving an engine on a VirtualClock, for tests: time moves only here.

// Moves the clock by `seconds`, then runs one frame.
void run_frame_after(RuntimeEngine& engine, VirtualClock& clock, double seconds);

// Runs frames `frame_seconds` apart until `seconds` have passed; the last step is shorter when
// needed, so the last frame runs exactly `seconds` after the first moment.
void fast_forward(RuntimeEngine& engine, VirtualClock& clock, double seconds,
                  double frame_seconds = kFrameSeconds);

}  // namespace tvremote
