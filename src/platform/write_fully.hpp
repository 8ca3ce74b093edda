#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace tvremote {

// Writes all of `text` to `fd`, again after an interrupted or partial write. False when a write
// failed, with errno saying why; a write that takes nothing is a full disk (ENOSPC).
inline bool write_fully(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = ::write(fd, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote == 0) errno = ENOSPC;
    if (wrote <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace tvremote
