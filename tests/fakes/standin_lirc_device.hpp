#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/emitters/lirc_system_calls.hpp"

namespace tvremote {

// How long a write to the stand-in takes: at once, or the signal's air time, as a kernel
// transmitter's write returns only once the signal has gone out.
enum class AirTime { Instant, Real };

// One signal that the stand-in took, with the carrier that was set when it went out.
struct StandInTransmission {
  std::uint32_t carrier_hz = 0;
  std::vector<std::uint32_t> durations;
};

// A lirc device behind one path, for the lirc emitter's and receiver's tests and benchmarks:
// features, pulse mode, the carrier, writes of whole patterns, mode2 values received, unplugging.
// Other paths are missing (ENOENT). Any thread.
class StandInLircDevice final : public LircSystemCalls {
 public:
  // Its descriptors count up from `first_descriptor`, so that several stand-ins can share one
  // set of system calls (StandInLircDevices).
  StandInLircDevice(std::string path, std::uint32_t features, AirTime air_time = AirTime::Instant,
                    int first_descriptor = kFirstDescriptor);

  int open(const char* path, int flags) override;
  int ioctl_u32(int fd, unsigned long request, std::uint32_t* value) override;
  ssize_t write(int fd, const void* data, std::size_t bytes) override;
  void close(int fd) override;
  int wait_readable(int fd, int timeout_ms) override;
  // Whole LIRC_MODE_MODE2 values, as many as fit; EAGAIN when none has come.
  ssize_t read(int fd, void* data, std::size_t bytes) override;

  // Values that the receiver "hears", read in order once the receive mode is mode2.
  void receive(const std::vector<std::uint32_t>& values);

  // From now on every call on an open descriptor fails with ENODEV and opening fails with
  // ENOENT, until plug_in().
  void unplug();
  void plug_in();
  // The next write takes only this many durations (a short write).
  void take_only_next(std::size_t durations);

  std::vector<StandInTransmission> transmissions() const;
  std::vector<std::uint32_t> carriers_set() const;
  int open_descriptors() const;

  static constexpr int kFirstDescriptor = 1000;

 private:
  // An open descriptor of a plugged-in device; else false with errno set. Under the lock.
  bool usable(int fd) const;

  const std::string path_;
  const std::uint32_t features_;
  const AirTime air_time_;
  mutable std::mutex mutex_;
  bool plugged_in_ = true;
  int next_descriptor_;
  std::vector<int> open_;
  std::uint32_t carrier_hz_ = 0;
  std::size_t take_only_ = 0;
  std::vector<StandInTransmission> transmissions_;
  std::condition_variable heard_;
  std::deque<std::uint32_t> received_;
  bool receiving_mode2_ = false;
  std::vector<std::uint32_t> carriers_set_;
};

// Several stand-in devices behind their own paths, as a /dev with more than one lirc device:
// each call goes to the device that the path or the descriptor belongs to.
class StandInLircDevices final : public LircSystemCalls {
 public:
  // Up to 1000 descriptors per device, each device's in a range of its own.
  StandInLircDevice& add(std::string path, std::uint32_t features);

  int open(const char* path, int flags) override;
  int ioctl_u32(int fd, unsigned long request, std::uint32_t* value) override;
  ssize_t write(int fd, const void* data, std::size_t bytes) override;
  void close(int fd) override;
  int wait_readable(int fd, int timeout_ms) override;
  ssize_t read(int fd, void* data, std::size_t bytes) override;

 private:
  static constexpr int kDescriptorsEach = 1000;
  // The device whose range holds `fd`; null, with errno EBADF, when none does.
  StandInLircDevice* owner(int fd);

  std::vector<std::string> paths_;
  std::vector<std::unique_ptr<StandInLircDevice>> devices_;
};

}  // namespace tvremote
