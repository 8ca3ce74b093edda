#include "app/cli/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace tvremote {
namespace {

bool fail(const std::filesystem::path& path, const std::string& why) {
  std::cerr << "tvremote: cannot write " << path.string() << ": " << why << '\n';
  return false;
}

// The mode a new file gets from open(): 0666 less the umask.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = ::write(fd, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

// The mode the file at `path` is to have, or nothing (told) when it may not be replaced.
std::optional<mode_t> mode_for(const std::filesystem::path& path) {
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) {
      fail(path,
           "it is not a regular file (a link, a device or a directory); name a file, or - for "
           "standard output");
      return std::nullopt;
    }
    return existing.st_mode & 07777;
  }
  if (errno != ENOENT) {
    fail(path, std::strerror(errno));
    return std::nullopt;
  }
  return new_file_mode();
}

}  // namespace

bool can_replace(const std::filesystem::path& path) {
  return mode_for(path).has_value();
}

bool replace_file(const std::filesystem::path& path, std::string_view text) {
  const std::optional<mode_t> mode = mode_for(path);
  if (!mode) return false;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string partial = (folder / ("." + path.filename().string() + ".partial-XXXXXX")).string();
  const int fd = ::mkostemp(partial.data(), O_CLOEXEC);
  if (fd < 0) return fail(path, std::strerror(errno));
  const bool written = write_all(fd, text) && ::fchmod(fd, *mode) == 0;
  const int write_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(partial.c_str(), path.c_str()) != 0) {
    const int why = !written ? write_errno : errno;
    ::unlink(partial.c_str());
    return fail(path, std::strerror(why));
  }
  return true;
}

}  // namespace tvremote
