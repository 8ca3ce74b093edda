#include "runtime/os/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// Only a lock file that is this user's own and private can be taken by nobody else (an old run
// may have left it readable by others; it is made private again when this user takes it).
std::string foreign_file_problem(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return last_os_error();
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (info.st_uid != ::getuid()) return "another user's file";
  // A hard link to another file of the user's would have that file emptied and rewritten.
  if (info.st_nlink > 1) return "a hard link to another file";
  return {};
}

// O_NOFOLLOW: a symbolic link planted at the lock's name is refused, not followed.
int open_lock_file(const std::filesystem::path& file, int flags) {
  return ::open(file.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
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
  const int fd = open_lock_file(file, O_RDWR | O_CREAT);
  if (fd < 0) {
    const bool link = errno == ELOOP;
    return Error{"cannot open lock file " + file.string() + ": " +
                 (link ? "it is a symbolic link; it was left as it is" : last_os_error())};
  }
  if (const std::string problem = foreign_file_problem(fd); !problem.empty()) {
    ::close(fd);
    return Error{"cannot use lock file " + file.string() + ": " + problem +
                 "; it was left as it is"};
  }
  if (::fchmod(fd, 0600) != 0) {
    const std::string failure = last_os_error();
    ::close(fd);
    return Error{"cannot make lock file " + file.string() + " private: " + failure};
  }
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

bool InstanceLock::held_by_this_user(const std::filesystem::path& data_dir) {
  const int fd = open_lock_file(data_dir / kLockFileName, O_RDONLY);
  if (fd < 0) return false;
  struct stat info {};
  // Nobody else can open a private file of this user's, so nobody else can hold its lock.
  const bool private_file =
      foreign_file_problem(fd).empty() && ::fstat(fd, &info) == 0 && (info.st_mode & 077) == 0;
  // Shared, so that two probes at once do not see each other as a holder.
  const bool held = private_file && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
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
