#pragma once

#include <filesystem>

#include "platform/expected.hpp"

namespace tvremote {

// One app process per data directory: an exclusive lock on a file in it, held for the life
// of the object. The kernel drops the lock when the process ends, however it ends, so a
// crashed run never blocks the next one.
class InstanceLock {
 public:
  // Creates the data directory when it is missing. The lock file is made private (0600) and
  // never followed as a symbolic link. Fails, saying which process holds it, when another
  // instance already runs on this directory; and when the lock file is a link, not a regular
  // file, or another user's.
  static Expected<InstanceLock> acquire(const std::filesystem::path& data_dir);
  // True when a process of this user's holds the lock of `data_dir` now: the lock file is a
  // private regular file of this user's (so nobody else could open it to lock it) and a lock
  // attempt that does not wait fails. False otherwise, also when it cannot be tried.
  static bool held_by_this_user(const std::filesystem::path& data_dir);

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
