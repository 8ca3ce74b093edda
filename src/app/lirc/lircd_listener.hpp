#pragma once

// Where LIRC clients connect: a UNIX socket file that this run makes and, when it goes, removes.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "platform/expected.hpp"

namespace tvremote {

class LircdListener {
 public:
  // Listens on `path`, readable and writable by this user alone (mode 0600). A socket file
  // that no one listens on any more (a crashed run's) is replaced; a live one, or any other
  // kind of file, is refused.
  static Expected<LircdListener> unix_socket(const std::filesystem::path& path);

  LircdListener(LircdListener&& other) noexcept;
  LircdListener& operator=(LircdListener&&) = delete;
  LircdListener(const LircdListener&) = delete;
  LircdListener& operator=(const LircdListener&) = delete;
  // Closes the socket and removes its file, if the file is still the one this run made.
  ~LircdListener();

  // Non-blocking, for accept4().
  int fd() const { return fd_; }

 private:
  LircdListener(int fd, std::filesystem::path file);

  int fd_ = -1;
  std::filesystem::path file_;
  // The file this run made: another run may have taken the path since.
  std::optional<std::pair<dev_t, ino_t>> made_;
};

}  // namespace tvremote
