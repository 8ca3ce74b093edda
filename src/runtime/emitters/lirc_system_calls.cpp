/*
 * Forwards the device calls to the kernel through one stateless object shared by the callers of
 * kernel(), leaving errno as the kernel set it.
 */
#include "runtime/emitters/lirc_system_calls.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tvremote {
namespace {

class KernelCalls final : public LircSystemCalls {
 public:
  int open(const char* path, int flags) override { return ::open(path, flags); }
  int ioctl_u32(int fd, unsigned long request, std::uint32_t* value) override {
    return ::ioctl(fd, request, value);
  }
  ssize_t write(int fd, const void* data, std::size_t bytes) override {
    return ::write(fd, data, bytes);
  }
  void close(int fd) override { ::close(fd); }
  int wait_readable(int fd, int timeout_ms) override {
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, timeout_ms);
    // poll() also counts an error or hang-up as ready, so 1 can mean that the next read() fails; 0
    // and -1 pass through.
    return ready > 0 ? 1 : ready;
  }
  ssize_t read(int fd, void* data, std::size_t bytes) override { return ::read(fd, data, bytes); }
};

}  // namespace

LircSystemCalls& LircSystemCalls::kernel() {
  static KernelCalls calls;
  return calls;
}

}  // namespace tvremote
