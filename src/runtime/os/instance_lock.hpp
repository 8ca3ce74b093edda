#pragma once

#include <filesystem>

#include "platform/expected.hpp"

namespace tvremote {

// One app process per data directory: an exclusive lock on a file in it, held for the life
// of the object. The kernel drops the lock when the process ends, however it ends, so a
// crashed run never blocks the next one.
class InstanceLock {
 public:
  // Creates the data directory when it is missing. Fails, saying which process holds it,
  // when another instance already runs on this directory.
  static Expected<InstanceLock> acquire(const std::filesystem::path& data_dir);
  // True when no process holds the lock of `data_dir` now: a lock attempt that does not wait
  // succeeds (and is let go at once), or there is no lock file. False when it is held, or
  // when the lock file cannot be tried.
  static bool nobody_holds(const std::filesystem::path& data_dir);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace tvremote
