#include "app/lirc/lircd_listener.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace tvremote {
namespace {

constexpr int kListenBacklog = 128;

std::string os_error() {
  return std::error_code(errno, std::generic_category()).message();
}

// A socket file at `path` that nobody listens on any more.
bool stale_socket(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool refused =
      ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
      errno == ECONNREFUSED;
  ::close(probe);
  return refused;
}

}  // namespace

Expected<LircdListener> LircdListener::unix_socket(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.native().size() >= sizeof address.sun_path) {
    return Error{"--lircd-socket: the path must have 1 to " +
                 std::to_string(sizeof address.sun_path - 1) + " characters"};
  }
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const std::string where = "--lircd-socket " + path.string() + ": ";
  if (stale_socket(path)) ::unlink(path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Error{where + os_error()};
  // Set before bind, the mode is the new file's from its first moment: no other user can
  // connect in between.
  if (::fchmod(fd, 0600) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const std::string why = errno == EADDRINUSE ? "in use (another lircd or app listens there, "
                                                  "or it is not a socket)"
                                                : os_error();
    ::close(fd);
    return Error{where + why};
  }
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd, kListenBacklog) != 0) {
    const std::string why = os_error();
    ::unlink(path.c_str());
    ::close(fd);
    return Error{where + why};
  }
  return LircdListener(fd, path);
}

LircdListener::LircdListener(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {
  struct stat info {};
  if (!file_.empty() && ::stat(file_.c_str(), &info) == 0)
    made_ = std::pair{info.st_dev, info.st_ino};
}

LircdListener::LircdListener(LircdListener&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      file_(std::move(other.file_)),
      made_(std::exchange(other.made_, std::nullopt)) {}

LircdListener::~LircdListener() {
  if (fd_ < 0) return;
  ::close(fd_);
  struct stat info {};
  if (made_ && ::stat(file_.c_str(), &info) == 0 && std::pair{info.st_dev, info.st_ino} == *made_) {
    ::unlink(file_.c_str());
  }
}

}  // namespace tvremote
