#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/expected.hpp"
#include "platform/ir_signal.hpp"

namespace tvremote {

// What one transmission may hold: the kernel's IR transmitters refuse more.
inline constexpr std::size_t kMaxPulseValues = 1024;
inline constexpr std::uint64_t kMaxPulseMicroseconds = 500'000;

// One transmission in the form the kernel's pulse mode takes: durations in microseconds,
// pulse first, alternating, ending on a pulse (so the count is odd).
struct PulsePattern {
  std::uint32_t carrier_hz = 0;
  std::vector<std::uint32_t> durations;

  bool operator==(const PulsePattern&) const = default;
};

// The once sequence followed by the repeat sequence once, with the final space dropped (a
// transmission ends when its last pulse does). Refused, with the reason: no carrier, no
// durations, a sequence of odd length (it would break the pulse/space alternation), a zero
// duration, more than kMaxPulseValues values or kMaxPulseMicroseconds in all.
Expected<PulsePattern> build_pulse_pattern(const IrSignal& signal);

}  // namespace tvremote
