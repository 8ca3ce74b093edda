#pragma once

// Keys of the TV's own remote that a person taught the app: each a name and the signal its
// presses made, kept as the raw signals of a Flipper Zero infrared signals file, which that
// device and other infrared tools read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ir/ir_recording.hpp"
#include "platform/expected.hpp"
#include "platform/ir_signal.hpp"

namespace tvremote {

struct LearnedKey {
  std::string name;
  std::uint32_t carrier_hz = 0;
  std::vector<std::uint32_t> durations;  // mark first, ending on a mark

  bool operator==(const LearnedKey&) const = default;
};

// How many presses of a key make its clean code.
inline constexpr std::size_t kPressesToLearn = 2;

// Why `name` cannot name a learned key; empty when it can. A name is what the device shows on
// its button: 1 to kFlipperNameLimit printable ASCII characters, no blank at either end.
std::string learned_name_fault(std::string_view name);

// The file: its header, then each key as a raw signal.
std::string learned_keys_text(const std::vector<LearnedKey>& keys);

// The keys of a file as learned_keys_text writes it (comments and blank lines allowed, a
// duty_cycle optional). Anything else is refused with the line that breaks it.
Expected<std::vector<LearnedKey>> read_learned_keys(std::string_view text);

// The clean code of several presses of one key: each duration the median of the presses', the
// carrier the first one heard (38 kHz when none was). Refused, saying how they differ, when the
// presses differ in their number of durations or a duration differs by more than a third: one
// was cut short, noisy, or of another key.
Expected<LearnedKey> median_of_presses(std::string name,
                                       const std::vector<RecordedSignal>& presses);

// What sends the key: its durations and a lead-out that ends the signal.
IrSignal signal_of(const LearnedKey& key);

}  // namespace tvremote
