#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace tvremote {

// The system calls through which the lirc emitter and receiver reach a device: the kernel's in the
// app, a stand-in device in tests and benchmarks. Each returns what the system call would and
// sets errno on failure, so the emitter's error handling is the same for both.
class LircSystemCalls {
 public:
  virtual ~LircSystemCalls() = default;

  virtual int open(const char* path, int flags) = 0;
  // The lirc ioctls all pass one 32-bit value, read or written.
  virtual int ioctl_u32(int fd, unsigned long request, std::uint32_t* value) = 0;
  // Returns once the device has taken the bytes; a transmitter takes them when the signal
  // has gone out.
  virtual ssize_t write(int fd, const void* data, std::size_t bytes) = 0;
  virtual void close(int fd) = 0;
  // For a receiver: waits up to `timeout_ms` until `fd` has something to read (or an error to
  // report): 1 then, 0 when the time ran out, -1 on failure.
  virtual int wait_readable(int fd, int timeout_ms) = 0;
  virtual ssize_t read(int fd, void* data, std::size_t bytes) = 0;

  // The real system calls. Any thread.
  static LircSystemCalls& kernel();
};

}  // namespace tvremote
