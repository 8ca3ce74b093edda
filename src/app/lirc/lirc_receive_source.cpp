/*
 * Reads pulse and space values from a LIRC device and feeds them to the recording stream one by
 * one. open() and pump() both get their descriptor from open_device(), the first at the start and
 * the second after a loss. lost() closes the descriptor and leaves fd_ at -1, which tells the next
 * pump() to try the device again.
 */
#include "app/lirc/lirc_receive_source.hpp"

#include <fcntl.h>
#include <linux/lirc.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/os_error.hpp"

namespace tvremote {
Expected<int> LircReceiveSource::open_device(const std::filesystem::path& device,
                                             LircSystemCalls& calls) {
  const int fd = calls.open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Error{"cannot open " + device.string() + ": " + os_error(errno)};
  std::uint32_t features = 0;
  std::uint32_t mode = LIRC_MODE_MODE2;
  std::string why;
  if (calls.ioctl_u32(fd, LIRC_GET_FEATURES, &features) != 0) {
    why = "cannot read its features: " + os_error(errno);
  } else if ((features & LIRC_CAN_REC_MODE2) == 0) {
    why = "it cannot receive pulses and spaces (mode2)";
  } else if (calls.ioctl_u32(fd, LIRC_SET_REC_MODE, &mode) != 0) {
    why = "cannot set it to receive mode2: " + os_error(errno);
  }
  // An empty reason means that every step succeeded. Otherwise the text was built from errno
  // before close() could change it.
  if (why.empty()) return fd;
  calls.close(fd);
  return Error{"IR receiver " + device.string() + ": " + why};
}

Expected<std::unique_ptr<ReceiveSource>> LircReceiveSource::open(
    const std::filesystem::path& device, Log& log, LircSystemCalls& calls) {
  const Expected<int> fd = open_device(device, calls);
  if (!fd) return Error{fd.error()};
  log.info("IR receiver: " + device.string());
  return std::unique_ptr<ReceiveSource>(new LircReceiveSource(device, log, calls, *fd));
}

LircReceiveSource::LircReceiveSource(std::filesystem::path device, Log& log, LircSystemCalls& calls,
                                     int fd)
    : device_(std::move(device)), log_(log), calls_(calls), fd_(fd) {}

LircReceiveSource::~LircReceiveSource() {
  // After lost() there is no descriptor left, so nothing is closed twice.
  if (fd_ >= 0) calls_.close(fd_);
}

void LircReceiveSource::lost(const std::string& why) {
  log_.error("IR receiver " + device_.string() + " " + why + "; waiting for it to come back");
  calls_.close(fd_);
  fd_ = -1;
}

bool LircReceiveSource::pump(RecordingStream& stream, std::chrono::milliseconds tick) {
  if (fd_ < 0) {
    const Expected<int> fd = open_device(device_, calls_);
    if (!fd) {
      // Takes the place of the wait for input, so that the caller's loop does not spin while the
      // device is away. The reason is not logged, or it would be repeated at each tick.
      std::this_thread::sleep_for(tick);
      return false;
    }
    fd_ = *fd;
    log_.info("IR receiver " + device_.string() + " is back");
  }
  const int ready = calls_.wait_readable(fd_, static_cast<int>(tick.count()));
  if (ready < 0) {
    lost("failed: " + os_error(errno));
    return false;
  }
  if (ready == 0) return false;
  std::array<std::uint32_t, 256> values{};
  const ssize_t got = calls_.read(fd_, values.data(), sizeof values);
  if (got < 0) {
    // Nothing to read after all, or a signal interrupted the call: the device is still there and
    // stays open.
    if (errno == EAGAIN || errno == EINTR) return false;
    lost("stopped: " + os_error(errno));
    return false;
  }
  if (got == 0) {
    lost("stopped: the device ended");
    return false;
  }
  // read() counts bytes and each value takes four: 12 bytes give 3 values.
  const std::size_t count = static_cast<std::size_t>(got) / sizeof(std::uint32_t);
  for (std::size_t i = 0; i < count; ++i) stream.read_mode2_value(values[i]);
  return count > 0;
}

}  // namespace tvremote
