#pragma once

// Tells what an IR signal carries: a Samsung32 frame or an RC6 mode 6 frame with 32
// information bits, as a receiver hears them. A Samsung32 frame is read against its own bit
// mark, which may be a third off the nominal 560 µs; an RC6 frame against its own half-bit
// unit, which may be 30 % off the nominal 444 µs. Each duration may then stray a fifth either
// way, as real receivers make them, and the leader may be missing: receivers often lose it
// while their gain settles.

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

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

// Whether the durations are the short burst (leader, one bit, stop mark) that some Samsung32
// remotes send after a frame while the key is held: it stands for the frame before it.
bool is_repeat_burst(const std::vector<std::uint32_t>& durations);

// "samsung32 device=07 command=04" or "rc6-6-32 information=80 41 27 66".
std::string describe_frame(const IrFrame& frame);

}  // namespace tvremote
