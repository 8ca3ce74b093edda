/*
 * Plays a lirc device in memory behind the system-call interface. An open hands out a numbered
 * descriptor, and the ioctl, write and read calls check it before touching the device state.
 * Writes are recorded with the carrier then in force, while values queued by receive() wake
 * wait_readable() and are drained by read(). One mutex guards the changing state of a device. The
 * multi-device class keeps no signal state: it finds the device by path on open and by descriptor
 * number afterwards, then forwards the call.
 */
#include "fakes/standin_lirc_device.hpp"

#include <linux/lirc.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <numeric>
#include <thread>
#include <utility>

namespace tvremote {

StandInLircDevice::StandInLircDevice(std::string path, std::uint32_t features, AirTime air_time,
                                     int first_descriptor)
    : path_(std::move(path)),
      features_(features),
      air_time_(air_time),
      next_descriptor_(first_descriptor) {}

// The caller must hold mutex_. The open check comes first, so a closed descriptor gives EBADF even
// while the device is unplugged.
bool StandInLircDevice::usable(int fd) const {
  if (std::find(open_.begin(), open_.end(), fd) == open_.end()) {
    errno = EBADF;
    return false;
  }
  if (!plugged_in_) {
    errno = ENODEV;
    return false;
  }
  return true;
}

int StandInLircDevice::open(const char* path, int) {
  std::lock_guard lock(mutex_);
  if (path_ != path || !plugged_in_) {
    errno = ENOENT;
    return -1;
  }
  // Numbers are not reused after a close, so a stale descriptor keeps failing instead of reaching
  // a later open.
  open_.push_back(next_descriptor_);
  return next_descriptor_++;
}

int StandInLircDevice::ioctl_u32(int fd, unsigned long request, std::uint32_t* value) {
  std::lock_guard lock(mutex_);
  if (!usable(fd)) return -1;
  switch (request) {
    case LIRC_GET_FEATURES:
      *value = features_;
      return 0;
    case LIRC_SET_SEND_MODE:
      if (*value == LIRC_MODE_PULSE && (features_ & LIRC_CAN_SEND_PULSE) != 0) return 0;
      break;
    case LIRC_SET_REC_MODE:
      if (*value == LIRC_MODE_MODE2 && (features_ & LIRC_CAN_REC_MODE2) != 0) {
        // This belongs to the device, not to the descriptor: closing does not reset it, and a
        // later open can read at once.
        receiving_mode2_ = true;
        return 0;
      }
      break;
    case LIRC_SET_SEND_CARRIER:
      if ((features_ & LIRC_CAN_SET_SEND_CARRIER) != 0) {
        // The current value stamps later transmissions; the list keeps the whole history, repeats
        // included.
        carrier_hz_ = *value;
        carriers_set_.push_back(*value);
        return 0;
      }
      break;
    default:
      break;
  }
  errno = ENOTTY;
  return -1;
}

ssize_t StandInLircDevice::write(int fd, const void* data, std::size_t bytes) {
  // Declared outside the locked block because the sleep and the return value still need it after
  // the lock is released.
  StandInTransmission sent;
  {
    std::lock_guard lock(mutex_);
    if (!usable(fd)) return -1;
    // The kernel takes whole durations only.
    if (bytes % sizeof(std::uint32_t) != 0) {
      errno = EINVAL;
      return -1;
    }
    std::size_t count = bytes / sizeof(std::uint32_t);
    // The exchange clears the limit, so it affects one write. With a limit of 4, a write of 10
    // durations records 4 and returns 16 bytes. Zero means no limit.
    if (take_only_ != 0) count = std::min(count, std::exchange(take_only_, 0));
    sent.carrier_hz = carrier_hz_;
    sent.durations.resize(count);
    std::memcpy(sent.durations.data(), data, count * sizeof(std::uint32_t));
    transmissions_.push_back(sent);
  }
  // Sleeps without the lock, so other threads can still call the device. Durations are
  // microseconds: 9000 and 4500 take 13.5 ms. The 64-bit start value keeps a long sum from
  // wrapping.
  if (air_time_ == AirTime::Real) {
    const std::uint64_t micros =
        std::accumulate(sent.durations.begin(), sent.durations.end(), std::uint64_t{0});
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
  }
  return static_cast<ssize_t>(sent.durations.size() * sizeof(std::uint32_t));
}

void StandInLircDevice::close(int fd) {
  std::lock_guard lock(mutex_);
  std::erase(open_, fd);
}

int StandInLircDevice::wait_readable(int fd, int timeout_ms) {
  std::unique_lock lock(mutex_);
  if (std::find(open_.begin(), open_.end(), fd) == open_.end()) {
    errno = EBADF;
    return -1;
  }
  // An unplugged device is readable: its read reports the error.
  const bool ready = heard_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] {
    return !plugged_in_ || (receiving_mode2_ && !received_.empty());
  });
  return ready ? 1 : 0;
}

ssize_t StandInLircDevice::read(int fd, void* data, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  if (!usable(fd)) return -1;
  // Rounds down to whole values: a 10-byte buffer takes 2, and the rest stay queued.
  const std::size_t count = std::min(bytes / sizeof(std::uint32_t), received_.size());
  if (!receiving_mode2_ || count == 0) {
    errno = EAGAIN;
    return -1;
  }
  auto* values = static_cast<std::uint32_t*>(data);
  for (std::size_t i = 0; i < count; ++i) {
    values[i] = received_.front();
    received_.pop_front();
  }
  return static_cast<ssize_t>(count * sizeof(std::uint32_t));
}

void StandInLircDevice::receive(const std::vector<std::uint32_t>& values) {
  {
    std::lock_guard lock(mutex_);
    received_.insert(received_.end(), values.begin(), values.end());
  }
  heard_.notify_all();
}

void StandInLircDevice::unplug() {
  {
    std::lock_guard lock(mutex_);
    // Open descriptors and queued values are kept, so both work again after plug_in().
    plugged_in_ = false;
  }
  heard_.notify_all();
}

void StandInLircDevice::plug_in() {
  std::lock_guard lock(mutex_);
  plugged_in_ = true;
}

void StandInLircDevice::take_only_next(std::size_t durations) {
  std::lock_guard lock(mutex_);
  take_only_ = durations;
}

std::vector<StandInTransmission> StandInLircDevice::transmissions() const {
  std::lock_guard lock(mutex_);
  return transmissions_;
}

std::vector<std::uint32_t> StandInLircDevice::carriers_set() const {
  std::lock_guard lock(mutex_);
  return carriers_set_;
}

int StandInLircDevice::open_descriptors() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(open_.size());
}

StandInLircDevice& StandInLircDevices::add(std::string path, std::uint32_t features) {
  const int first =
      StandInLircDevice::kFirstDescriptor + static_cast<int>(devices_.size()) * kDescriptorsEach;
  // Both vectors share one index, and the path must be copied here before the next statement moves
  // it.
  paths_.push_back(path);
  devices_.push_back(
      std::make_unique<StandInLircDevice>(std::move(path), features, AirTime::Instant, first));
  return *devices_.back();
}

StandInLircDevice* StandInLircDevices::owner(int fd) {
  // The second device owns 2000 to 2999, so 2001 gives index 1. Division truncates towards zero,
  // so 999 would give index 0; hence the separate lower bound check.
  const int index = (fd - StandInLircDevice::kFirstDescriptor) / kDescriptorsEach;
  if (fd < StandInLircDevice::kFirstDescriptor || index >= static_cast<int>(devices_.size())) {
    errno = EBADF;
    return nullptr;
  }
  return devices_[static_cast<std::size_t>(index)].get();
}

int StandInLircDevices::open(const char* path, int flags) {
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    if (paths_[i] == path) return devices_[i]->open(path, flags);
  }
  errno = ENOENT;
  return -1;
}

int StandInLircDevices::ioctl_u32(int fd, unsigned long request, std::uint32_t* value) {
  StandInLircDevice* device = owner(fd);
  // On null, owner() has already set errno.
  return device != nullptr ? device->ioctl_u32(fd, request, value) : -1;
}

ssize_t StandInLircDevices::write(int fd, const void* data, std::size_t bytes) {
  StandInLircDevice* device = owner(fd);
  return device != nullptr ? device->write(fd, data, bytes) : -1;
}

void StandInLircDevices::close(int fd) {
  if (StandInLircDevice* device = owner(fd)) device->close(fd);
}

int StandInLircDevices::wait_readable(int fd, int timeout_ms) {
  StandInLircDevice* device = owner(fd);
  return device != nullptr ? device->wait_readable(fd, timeout_ms) : -1;
}

ssize_t StandInLircDevices::read(int fd, void* data, std::size_t bytes) {
  StandInLircDevice* device = owner(fd);
  return device != nullptr ? device->read(fd, data, bytes) : -1;
}

}  // namespace tvremote
