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

StandInLircDevice::StandInLircDevice(std::string path, std::uint32_t features, AirTime air_time)
    : path_(std::move(path)), features_(features), air_time_(air_time) {}

int StandInLircDevice::open(const char* path, int) {
  std::lock_guard lock(mutex_);
  if (path_ != path || !plugged_in_) {
    errno = ENOENT;
    return -1;
  }
  open_.push_back(next_descriptor_);
  return next_descriptor_++;
}

int StandInLircDevice::ioctl_u32(int fd, unsigned long request, std::uint32_t* value) {
  std::lock_guard lock(mutex_);
  if (std::find(open_.begin(), open_.end(), fd) == open_.end()) {
    errno = EBADF;
    return -1;
  }
  if (!plugged_in_) {
    errno = ENODEV;
    return -1;
  }
  switch (request) {
    case LIRC_GET_FEATURES:
      *value = features_;
      return 0;
    case LIRC_SET_SEND_MODE:
      if (*value == LIRC_MODE_PULSE && (features_ & LIRC_CAN_SEND_PULSE) != 0) return 0;
      break;
    case LIRC_SET_SEND_CARRIER:
      if ((features_ & LIRC_CAN_SET_SEND_CARRIER) != 0) {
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
  StandInTransmission sent;
  {
    std::lock_guard lock(mutex_);
    if (std::find(open_.begin(), open_.end(), fd) == open_.end()) {
      errno = EBADF;
      return -1;
    }
    if (!plugged_in_) {
      errno = ENODEV;
      return -1;
    }
    // The kernel takes whole durations only.
    if (bytes % sizeof(std::uint32_t) != 0) {
      errno = EINVAL;
      return -1;
    }
    std::size_t count = bytes / sizeof(std::uint32_t);
    if (take_only_ != 0) count = std::min(count, std::exchange(take_only_, 0));
    sent.carrier_hz = carrier_hz_;
    sent.durations.resize(count);
    std::memcpy(sent.durations.data(), data, count * sizeof(std::uint32_t));
    transmissions_.push_back(sent);
  }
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

void StandInLircDevice::unplug() {
  std::lock_guard lock(mutex_);
  plugged_in_ = false;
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

}  // namespace tvremote
