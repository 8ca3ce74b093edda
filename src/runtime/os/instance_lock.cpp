#include "runtime/os/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace tvremote {
namespace {

constexpr const char* kLockFileName = "tvremote.lock";

std::string last_os_error() {
  return std::error_code(errno, std::generic_category()).message();
}

// The holder writes its pid into the file, so a refused start can say who is in the way.
std::string holder_of(int fd) {
  std::array<char, 32> text{};
  const ssize_t got = ::pread(fd, text.data(), text.size() - 1, 0);
  if (got <= 0) return {};
  std::string pid(text.data(), static_cast<std::size_t>(got));
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  return pid;
}

void record_holder(int fd) {
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Only a courtesy for the message above: a failure here does not weaken the lock.
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
}

}  // namespace

Expected<InstanceLock> InstanceLock::acquire(const std::filesystem::path& data_dir) {
  std::error_code create_error;
  std::filesystem::create_directories(data_dir, create_error);
  if (create_error)
    return Error{"cannot create data directory " + data_dir.string() + ": " +
                 create_error.message()};

  const std::filesystem::path file = data_dir / kLockFileName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Error{"cannot open lock file " + file.string() + ": " + last_os_error()};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    std::string failure = last_os_error();
    const std::string holder = held ? holder_of(fd) : std::string();
    ::close(fd);
    if (!held) return Error{"cannot lock " + file.string() + ": " + failure};
    return Error{"another tvremote" + (holder.empty() ? "" : " (pid " + holder + ")") +
                 " is already running with data directory " + data_dir.string()};
  }
  record_holder(fd);
  return InstanceLock(fd);
}

bool InstanceLock::nobody_holds(const std::filesystem::path& data_dir) {
  const std::filesystem::path file = data_dir / kLockFileName;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  // Shared, so that two probes at once do not see each other as a holder.
  const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Closing the descriptor releases the lock.
InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tvremote
