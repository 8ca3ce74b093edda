#pragma once

// Tells what an IR signal carries: a Samsung32 frame or an RC6 mode 6 frame with 32
// information bits. A Samsung32 frame is read against its own bit mark, which may be a third
// off the nominal 560 µs, each duration about 25 % off its multiple of it; RC6 durations may
// stray about 25 % from the protocol's nominal values, as those of real remotes do.

#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "platform/expected.hpp"
#include "platform/ir_signal.hpp"

namespace tvremote {

// Leader, 32 bits least significant first: device, device, command, complement of command.
struct Samsung32Frame {
  std::uint8_t device = 0;
  std::uint8_t command = 0;

  bool operator==(const Samsung32Frame&) const = default;
};

// Leader, start bit, mode bits 110, double-width trailer bit, 32 information bits sent most
// significant first; `information` holds them first byte first.
struct Rc6Mode6Frame {
  std::array<std::uint8_t, 4> information{};

  bool operator==(const Rc6Mode6Frame&) const = default;
};

using IrFrame = std::variant<Samsung32Frame, Rc6Mode6Frame>;

// Decodes the once sequence, or the repeat sequence when there is no once sequence.
Expected<IrFrame> decode_ir_signal(const IrSignal& signal);

// "samsung32 device=07 command=04" or "rc6-6-32 information=80 41 27 66".
std::string describe_frame(const IrFrame& frame);

}  // namespace tvremote
