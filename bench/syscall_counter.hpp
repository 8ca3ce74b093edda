#pragma once

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tvremote {

// Counts the system calls a running process's threads make, through the kernel's syscall-entry
// tracepoint: nothing is traced or stopped, so the program runs as fast as unwatched. It needs
// tracefs and the right to watch the process (root, or perf_event_paranoid at -1); without them
// count() has nothing to say. Threads the process starts later are not counted.
class SyscallCounter {
 public:
  explicit SyscallCounter(pid_t pid) {
    const std::optional<std::uint64_t> id = tracepoint_id();
    if (!id) return;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      perf_event_attr attr{};
      attr.type = PERF_TYPE_TRACEPOINT;
      attr.size = sizeof(attr);
      attr.config = *id;
      attr.disabled = 1;
      const auto tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
      const long fd = syscall(SYS_perf_event_open, &attr, tid, -1, -1, 0);
      if (fd < 0) {
        close_all();
        return;
      }
      fds_.push_back(static_cast<int>(fd));
    }
    for (const int fd : fds_) ioctl(fd, PERF_EVENT_IOC_ENABLE, 0);
  }
  ~SyscallCounter() { close_all(); }
  SyscallCounter(const SyscallCounter&) = delete;
  SyscallCounter& operator=(const SyscallCounter&) = delete;

  // The calls since construction, over every thread; nothing when they cannot be counted.
  std::optional<std::uint64_t> count() const {
    if (fds_.empty()) return std::nullopt;
    std::uint64_t total = 0;
    for (const int fd : fds_) {
      std::uint64_t value = 0;
      if (read(fd, &value, sizeof(value)) != static_cast<ssize_t>(sizeof(value))) {
        return std::nullopt;
      }
      total += value;
    }
    return total;
  }

 private:
  static std::optional<std::uint64_t> tracepoint_id() {
    std::ifstream file("/sys/kernel/tracing/events/raw_syscalls/sys_enter/id");
    std::uint64_t id = 0;
    if (file >> id) return id;
    return std::nullopt;
  }
  void close_all() {
    for (const int fd : fds_) close(fd);
    fds_.clear();
  }

  std::vector<int> fds_;
};

}  // namespace tvremote
