/*
 * Joins a signal's two sequences into one transmission and refuses what does not fit. The checks
 * on counts come first, so nothing is copied for a signal of bad length.
 */
#include "runtime/emitters/pulse_pattern.hpp"

#include <algorithm>
#include <string>

namespace tvremote {

Expected<PulsePattern> build_pulse_pattern(const IrSignal& signal) {
  if (signal.carrier_hz == 0) return Error{"the signal has no carrier frequency"};
  if (signal.once.size() % 2 != 0 || signal.repeat.size() % 2 != 0) {
    return Error{"a sequence has an odd number of durations; each needs pulse/space pairs"};
  }
  const std::size_t count = signal.once.size() + signal.repeat.size();
  if (count == 0) return Error{"the signal has no durations"};
  // The final space is not counted, and the check for 0 above keeps count - 1 from wrapping. As
  // count is even here, 1024 durations pass as 1023 values and 1026 are refused as 1025.
  if (count - 1 > kMaxPulseValues) {
    return Error{"the signal has " + std::to_string(count - 1) + " durations; at most " +
                 std::to_string(kMaxPulseValues) + " fit in one transmission"};
  }

  PulsePattern pattern{signal.carrier_hz, {}};
  pattern.durations.reserve(count);
  pattern.durations.insert(pattern.durations.end(), signal.once.begin(), signal.once.end());
  pattern.durations.insert(pattern.durations.end(), signal.repeat.begin(), signal.repeat.end());
  // 9000, 4500 followed by 560, 560 becomes 9000, 4500, 560. The checks below therefore ignore the
  // last space, even if it is 0.
  pattern.durations.pop_back();

  if (std::find(pattern.durations.begin(), pattern.durations.end(), 0u) !=
      pattern.durations.end()) {
    return Error{"the signal has a duration of 0 µs"};
  }
  std::uint64_t total = 0;
  for (std::uint32_t duration : pattern.durations) total += duration;
  if (total > kMaxPulseMicroseconds) {
    return Error{"the signal lasts " + std::to_string(total) + " µs; at most " +
                 std::to_string(kMaxPulseMicroseconds) + " fit in one transmission"};
  }
  return pattern;
}

}  // namespace tvremote
