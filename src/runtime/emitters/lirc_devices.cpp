/*
 * Finds lirc devices and reads what they can do. lirc_device_paths() lists candidates by name
 * alone; probe_lirc_features() opens one briefly and asks for its feature bits, which
 * lirc_abilities() turns into flags. Calls on a device go through LircSystemCalls, and the reason
 * for a failure is left in errno.
 */
#include "runtime/emitters/lirc_devices.hpp"

#include <fcntl.h>
#include <linux/lirc.h>

#include <cerrno>
#include <map>
#include <string>
#include <string_view>

namespace tvremote {
namespace {

// N of a name "lircN"; none for any other name.
std::optional<unsigned> lirc_number(const std::string& name) {
  constexpr std::string_view kPrefix = "lirc";
  // At most four digits are taken, so the number stays at 9999 or below and cannot overflow:
  // lirc12 gives 12, while lirc, lircd and lirc12345 give none.
  if (!name.starts_with(kPrefix) || name.size() == kPrefix.size() ||
      name.size() > kPrefix.size() + 4) {
    return std::nullopt;
  }
  unsigned number = 0;
  for (char digit : name.substr(kPrefix.size())) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(digit - '0');
  }
  return number;
}

}  // namespace

std::vector<std::filesystem::path> lirc_device_paths(const std::filesystem::path& dir) {
  // The map sorts by number, so lirc2 comes before lirc10, which sorting by name would reverse. A
  // missing directory sets `error` and gives an empty list.
  std::map<unsigned, std::filesystem::path> found;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(dir, error), end; !error && entry != end;
       entry.increment(error)) {
    if (const auto number = lirc_number(entry->path().filename().string())) {
      found.emplace(*number, entry->path());
    }
  }
  std::vector<std::filesystem::path> paths;
  paths.reserve(found.size());
  for (auto& [number, path] : found) paths.push_back(std::move(path));
  return paths;
}

std::optional<std::uint32_t> read_lirc_features(LircSystemCalls& calls, int fd) {
  std::uint32_t features = 0;
  if (calls.ioctl_u32(fd, LIRC_GET_FEATURES, &features) != 0) return std::nullopt;
  return features;
}

LircAbilities lirc_abilities(std::uint32_t features) {
  return LircAbilities{.sends = (features & LIRC_CAN_SEND_PULSE) != 0,
                       .receives = (features & LIRC_CAN_REC_MODE2) != 0,
                       .sets_carrier = (features & LIRC_CAN_SET_SEND_CARRIER) != 0,
                       .sets_duty_cycle = (features & LIRC_CAN_SET_SEND_DUTY_CYCLE) != 0};
}

std::optional<std::uint32_t> probe_lirc_features(const std::filesystem::path& path,
                                                 LircSystemCalls& calls) {
  const int fd = calls.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  const std::optional<std::uint32_t> features = read_lirc_features(calls, fd);
  // Closing may change errno, so the value the ioctl left is put back for the caller.
  const int error_number = errno;
  calls.close(fd);
  errno = error_number;
  return features;
}

}  // namespace tvremote
