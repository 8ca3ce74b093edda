/*
 * Makes the listening sockets that LIRC clients connect to, either a UNIX socket file or a TCP
 * port. For a file, the order matters: the directory is checked, a dead socket is cleared away,
 * and the mode is set before listen() lets clients in. The resulting LircdListener owns the
 * descriptor and remembers the file's device and inode, by which its destructor knows whether the
 * file is still its own.
 */
#include "app/lirc/lircd_listener.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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
  // lstat() does not follow a symbolic link, so a link is not taken for a socket, whatever it
  // points to.
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  // Only a refused connection marks the file as dead. If connect() succeeds or fails in another
  // way, the file is left alone and bind() then reports the path as in use.
  const bool refused =
      ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
      errno == ECONNREFUSED;
  ::close(probe);
  return refused;
}

// Why the directory of `path` would let another user put a socket of theirs in its place, to
// which this user's own clients would then talk; empty when it would not.
std::string unsafe_directory(const std::filesystem::path& path) {
  // A bare file name has no parent path and lies in the current directory.
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) return "its directory " + dir.string() + ": " + os_error();
  const bool others_write = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  // The sticky bit keeps users from removing or renaming each other's files. A root-owned
  // directory with mode 1777 passes, while 0775 is refused.
  if (others_write && (info.st_mode & S_ISVTX) == 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return "its directory " + dir.string() + " may be changed by other users (mode " + mode +
           ", without the sticky bit); use a directory of your own";
  }
  // Whoever owns a directory can replace its entries whatever the mode says, so only this user and
  // root are accepted.
  if (info.st_uid != ::getuid() && info.st_uid != 0) {
    return "its directory " + dir.string() + " belongs to another user (uid " +
           std::to_string(info.st_uid) + "); use a directory of your own";
  }
  return {};
}

}  // namespace

Expected<LircdListener> LircdListener::unix_socket(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // One byte is kept for the terminating zero: with the 108 bytes of Linux, 107 characters fit.
  if (path.empty() || path.native().size() >= sizeof address.sun_path) {
    return Error{"--lircd-socket: the path must have 1 to " +
                 std::to_string(sizeof address.sun_path - 1) + " characters"};
  }
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const std::string where = "--lircd-socket " + path.string() + ": ";
  if (const std::string unsafe = unsafe_directory(path); !unsafe.empty())
    return Error{where + unsafe};
  // bind() fails on a path that exists, even when nobody listens there.
  if (stale_socket(path)) ::unlink(path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Error{where + os_error()};
  // Set before bind, the mode is the new file's from its first moment: no other user can
  // connect in between.
  if (::fchmod(fd, 0600) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // errno is read before close(), which could change it.
    const std::string why = errno == EADDRINUSE ? "in use (another lircd or app listens there, "
                                                  "or it is not a socket)"
                                                : os_error();
    ::close(fd);
    return Error{where + why};
  }
  // The umask may have taken bits off the mode at bind(); this makes it exactly 0600.
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd, kListenBacklog) != 0) {
    const std::string why = os_error();
    ::unlink(path.c_str());
    ::close(fd);
    return Error{where + why};
  }
  return LircdListener(fd, path.string(), path);
}

Expected<LircdListener> LircdListener::tcp(const LircdTcpAddress& address) {
  const std::string where =
      "--lircd-listen " + address.host + ":" + std::to_string(address.port) + ": ";
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  // getaddrinfo() returns its own error codes, which gai_strerror() puts into words.
  if (const int failed = ::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found)) {
    return Error{where + ::gai_strerror(failed)};
  }
  const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // Lets a new run bind the port while old connections on it are still in TIME_WAIT.
  const int on = 1;
  const bool listening =
      fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
      ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, kListenBacklog) == 0;
  ::freeaddrinfo(found);
  if (!listening) {
    const std::string why = os_error();
    if (fd >= 0) ::close(fd);
    return Error{where + why};
  }
  // For port 0 the kernel chooses the port, so the one in use is read back from the socket.
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
  in_port_t taken = 0;
  if (bound.ss_family == AF_INET6) {
    sockaddr_in6 v6{};
    std::memcpy(&v6, &bound, sizeof v6);
    taken = v6.sin6_port;
  } else {
    sockaddr_in v4{};
    std::memcpy(&v4, &bound, sizeof v4);
    taken = v4.sin_port;
  }
  // The port is in network byte order until ntohs(). The empty file path means that there is
  // nothing to record or remove.
  LircdListener listener(fd, address.host + ":" + std::to_string(ntohs(taken)), {});
  listener.port_ = ntohs(taken);
  return listener;
}

LircdListener::LircdListener(int fd, std::string name, std::filesystem::path file)
    : fd_(fd), name_(std::move(name)), file_(std::move(file)) {
  struct stat info {};
  // Runs once the file exists, so this is the identity of the file that bind() made.
  if (!file_.empty() && ::stat(file_.c_str(), &info) == 0)
    made_ = std::pair{info.st_dev, info.st_ino};
}

// The moved-from listener is left with fd_ at -1, so its destructor returns at once and the socket
// and file stay with the new owner.
LircdListener::LircdListener(LircdListener&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      port_(other.port_),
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
