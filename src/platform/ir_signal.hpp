#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/expected.hpp"

namespace tvremote {

// An IR signal ready for an emitter: the carrier and, for each sequence, durations in
// microseconds that alternate mark (carrier on) and space (carrier off), mark first.
struct IrSignal {
  std::uint32_t carrier_hz = 0;
  std::vector<std::uint32_t> once;
  std::vector<std::uint32_t> repeat;

  bool operator==(const IrSignal&) const = default;
};

// Turns a Pronto text into a signal, or says why it cannot. The IR plugin's stand-in is handed
// one, so that the runtime needs no knowledge of the Pronto format.
using ProntoReader = std::function<Expected<IrSignal>(std::string_view text)>;

}  // namespace tvremote
