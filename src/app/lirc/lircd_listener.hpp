#pragma once

// Where LIRC clients connect: a UNIX socket file that this run makes and, when it goes,
// removes; or a TCP address, as lircd's --listen offers, for clients on other hosts.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/expected.hpp"

namespace tvremote {

struct LircdTcpAddress {
  std::string host;        // a name or a numeric address
  std::uint16_t port = 0;  // 0: any free port
};

class LircdListener {
 public:
  // Listens on `path`, readable and writable by this user alone (mode 0600). A socket file
  // that no one listens on any more (a crashed run's) is replaced; a live one, or any other
  // kind of file, is refused, as is a directory where another user could put a socket of theirs
  // in its place (writable by others without the sticky bit, or another user's).
  static Expected<LircdListener> unix_socket(const std::filesystem::path& path);
  // Listens on the first address that `address.host` resolves to.
  static Expected<LircdListener> tcp(const LircdTcpAddress& address);

  LircdListener(LircdListener&& other) noexcept;
  LircdListener& operator=(LircdListener&&) = delete;
  LircdListener(const LircdListener&) = delete;
  LircdListener& operator=(const LircdListener&) = delete;
  // Closes the socket and removes its file, if the file is still the one this run made.
  ~LircdListener();

  // Non-blocking, for accept4().
  int fd() const { return fd_; }
  // Where clients connect: the socket file, or HOST:PORT with the port taken.
  const std::string& name() const { return name_; }
  // TCP: the port taken; 0 for a socket file.
  std::uint16_t port() const { return port_; }

 private:
  LircdListener(int fd, std::string name, std::filesystem::path file);

  int fd_ = -1;
  std::string name_;
  std::uint16_t port_ = 0;
  std::filesystem::path file_;
  // The file this run made: another run may have taken the path since.
  std::optional<std::pair<dev_t, ino_t>> made_;
};

}  // namespace tvremote
