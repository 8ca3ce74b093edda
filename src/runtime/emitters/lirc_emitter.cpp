/*
 * Sends IR signals to a lirc device as pulse and space durations. The first send() opens the
 * device and later ones reuse it; features_ and carrier_hz_ hold what is known of the open device
 * and are cleared when it closes. Errors go one of two ways: fail() handles a failed system call
 * and closes the device, so that the next send() opens it afresh, while refuse() only logs the
 * reason and returns it.
 */
#include "runtime/emitters/lirc_emitter.hpp"

#include <fcntl.h>
#include <linux/lirc.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "runtime/emitters/lirc_devices.hpp"
#include "runtime/emitters/pulse_pattern.hpp"

namespace tvremote {
namespace {

std::string why(int error_number) {
  switch (error_number) {
    case ENOENT:
      return "the device is missing";
    case EBUSY:
      return "the device is busy";
    case ENODEV:
      return "the device was unplugged";
    case EACCES:
    case EPERM:
      return "no permission to use the device";
    case ENOTTY:
      return "it is not an IR device";
    default:
      return std::strerror(error_number);
  }
}

}  // namespace

LircEmitter::LircEmitter(std::filesystem::path device, Log& log, LircSystemCalls& calls)
    : device_(std::move(device)), log_(log), calls_(calls) {}

LircEmitter::~LircEmitter() {
  close_device();
}

std::string LircEmitter::description() const {
  return "lirc " + device_.string();
}

Expected<bool> LircEmitter::send(const IrSignal& signal) {
  const Expected<PulsePattern> pattern = build_pulse_pattern(signal);
  if (!pattern) return refuse("signal refused: " + pattern.error());
  if (fd_ < 0) {
    if (Expected<bool> opened = open_device(); !opened) return opened;
  }
  if (Expected<bool> set = set_carrier(pattern->carrier_hz); !set) return set;

  // The device takes an array of 32-bit durations in one write: 67 durations make 268 bytes.
  const std::size_t bytes = pattern->durations.size() * sizeof(std::uint32_t);
  const ssize_t written = calls_.write(fd_, pattern->durations.data(), bytes);
  if (written < 0) return fail("cannot send", errno);
  const auto sent = static_cast<std::size_t>(written);
  // A short write is no system error: errno says nothing about it, and the device stays open.
  if (sent != bytes) {
    return refuse("sent only " + std::to_string(sent / sizeof(std::uint32_t)) + " of " +
                  std::to_string(pattern->durations.size()) + " durations");
  }
  return true;
}

Expected<bool> LircEmitter::open_device() {
  fd_ = calls_.open(device_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) return fail("cannot open", errno);
  const std::optional<std::uint32_t> features = read_lirc_features(calls_, fd_);
  // fd_ is already set here, so fail() closes the device and the next send() does not reuse a
  // half-prepared one.
  if (!features) return fail("cannot read its features", errno);
  if ((*features & LIRC_CAN_SEND_PULSE) == 0) {
    close_device();
    return refuse("the device cannot send (receiver only)");
  }
  std::uint32_t mode = LIRC_MODE_PULSE;
  if (calls_.ioctl_u32(fd_, LIRC_SET_SEND_MODE, &mode) != 0) {
    return fail("cannot switch to pulse mode", errno);
  }
  features_ = *features;
  return true;
}

Expected<bool> LircEmitter::set_carrier(std::uint32_t carrier_hz) {
  if ((features_ & LIRC_CAN_SET_SEND_CARRIER) == 0) {
    // close_device() leaves this flag alone, so the notice comes at most once per emitter and not
    // after each reopening.
    if (!fixed_carrier_logged_) {
      log_.info("IR transmitter " + device_.string() +
                ": the carrier cannot be set; sending at the device's fixed carrier");
      fixed_carrier_logged_ = true;
    }
    return true;
  }
  // carrier_hz_ is what the open device was last set to, so a run of signals at one carrier costs
  // a single ioctl. close_device() puts it back to 0, so a reopened device gets its carrier again.
  if (carrier_hz == carrier_hz_) return true;
  std::uint32_t carrier = carrier_hz;
  if (calls_.ioctl_u32(fd_, LIRC_SET_SEND_CARRIER, &carrier) != 0) {
    return fail("cannot set the carrier to " + std::to_string(carrier_hz) + " Hz", errno);
  }
  carrier_hz_ = carrier_hz;
  return true;
}

void LircEmitter::close_device() {
  if (fd_ >= 0) calls_.close(fd_);
  fd_ = -1;
  features_ = 0;
  carrier_hz_ = 0;
}

// The caller passes errno in, since logging and closing may overwrite it before the message is
// built.
Error LircEmitter::fail(const std::string& what, int error_number) {
  Error failed = refuse(what + ": " + why(error_number));
  close_device();
  return failed;
}

Error LircEmitter::refuse(const std::string& reason) {
  Error refused{"IR transmitter " + device_.string() + ": " + reason};
  log_.error(refused.message);
  return refused;
}

std::optional<std::filesystem::path> first_lirc_transmitter(const std::filesystem::path& dir,
                                                            LircSystemCalls& calls) {
  for (const std::filesystem::path& path : lirc_device_paths(dir)) {
    if (is_lirc_transmitter(path, calls)) return path;
  }
  return std::nullopt;
}

bool is_lirc_transmitter(const std::filesystem::path& device, LircSystemCalls& calls) {
  // A device that cannot be opened gives no features and so counts as no transmitter.
  const std::optional<std::uint32_t> features = probe_lirc_features(device, calls);
  return features && lirc_abilities(*features).sends;
}

}  // namespace tvremote
