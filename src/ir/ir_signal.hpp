#pragma once

#include <cstdint>
#include <vector>

namespace tvremote {

// An IR signal ready for an emitter: the carrier and, for each sequence, durations in
// microseconds that alternate mark (carrier on) and space (carrier off), mark first.
struct IrSignal {
  std::uint32_t carrier_hz = 0;
  std::vector<std::uint32_t> once;
  std::vector<std::uint32_t> repeat;

  bool operator==(const IrSignal&) const = default;
};

}  // namespace tvremote
