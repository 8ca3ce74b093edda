#pragma once

// The catalogue as a Flipper Zero infrared signals file ("Filetype: IR signals file",
// "Version: 1"): a parsed Samsung32 signal where the device would send the entry unchanged at
// the protocol's own timing, a raw signal otherwise (RC6 mode 6, which it has no parser for,
// and entries whose timing is irregular or far from the protocol's).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ir/catalogue_entries.hpp"

namespace tvremote {

// "CMD_TV_VOLUME_UP" -> "Volume up", "CMD_NUM_1" -> "Num 1".
std::string readable_key_name(std::string_view key);

// The most visible characters of a button's name that the device keeps: its rename buffer holds
// 22 bytes, and the terminating NUL is one of them.
inline constexpr std::size_t kFlipperNameLimit = 21;

// The readable name, its longest words cut to three letters and a dot until it fits the
// limit: "CMD_TV_INPUT_PC_ANTENNA_TOGGLE" -> "Input pc ant. toggle". The catalogue's names stay
// unique, which the tests check.
std::string flipper_button_name(std::string_view key);

// One Samsung32 frame, every mark, zero space and one space the same number of carrier periods,
// each near the protocol's nominal 4500/4500 µs leader, 560 µs mark, 560 µs and 1690 µs spaces.
bool is_plain_samsung32(const CatalogueEntry& entry);

// The first lines of every Flipper infrared signals file.
inline constexpr std::string_view kFlipperFileHeader = "Filetype: IR signals file\nVersion: 1\n";

// One raw signal of such a file: its name, carrier, duty cycle and durations (mark first).
std::string flipper_raw_signal(std::string_view name, std::uint32_t carrier_hz,
                               const std::vector<std::uint32_t>& durations);

// Every entry of `model` (1 or 2) in field order.
std::string flipper_file(int model);

}  // namespace tvremote
