#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "runtime/emitters/lirc_system_calls.hpp"

namespace tvremote {

// The /dev/lircN of `dir`, lowest N first.
std::vector<std::filesystem::path> lirc_device_paths(const std::filesystem::path& dir = "/dev");

// The LIRC_CAN_* features of an open device; none, with errno set, when it is not a lirc device.
std::optional<std::uint32_t> read_lirc_features(LircSystemCalls& calls, int fd);

// What a device can do, as its features say.
struct LircAbilities {
  bool sends = false;     // pulses, as the emitter sends them
  bool receives = false;  // mode2 values, as the receiver reads them
  bool sets_carrier = false;
  bool sets_duty_cycle = false;
};
LircAbilities lirc_abilities(std::uint32_t features);

// The features of the device at `path`, opened for reading only and closed again; none, with
// errno set, when it cannot be opened or is not a lirc device.
std::optional<std::uint32_t> probe_lirc_features(const std::filesystem::path& path,
                                                 LircSystemCalls& calls);

}  // namespace tvremote
