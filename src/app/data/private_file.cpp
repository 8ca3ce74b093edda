#include "app/data/private_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/os_error.hpp"
#include "platform/write_fully.hpp"

namespace tvremote {
namespace {

// Octal, as chmod takes it.
std::string mode_text(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

Expected<void> write_private_file(const std::filesystem::path& file, const std::string& text,
                                  FileSync sync) {
  const std::filesystem::path temporary =
      file.string() + ".tmp-" + std::to_string(static_cast<long>(::getpid()));
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Error{"cannot write " + temporary.string() + ": " + last_os_error()};
  const bool written = write_fully(fd, text) && (sync == FileSync::NotNeeded || ::fsync(fd) == 0);
  const std::string why = written ? std::string() : last_os_error();
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
    const std::string reason = written ? last_os_error() : why;
    ::unlink(temporary.c_str());
    return Error{"cannot write " + file.string() + ": " + reason};
  }
  return {};
}

Expected<std::optional<std::string>> read_private_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return Error{"cannot read " + file.string() + ": " + last_os_error()};
  }
  struct stat info {};
  std::string problem;
  if (::fstat(fd, &info) != 0) {
    problem = last_os_error();
  } else if (!S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else if (info.st_uid != ::getuid()) {
    problem = "another user's file";
  } else if ((info.st_mode & 077) != 0) {
    problem = "others may read or change it (mode " + mode_text(info.st_mode) + ")";
  }
  std::string text;
  char buffer[256];
  while (problem.empty()) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) problem = last_os_error();
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (!problem.empty()) return Error{file.string() + ": " + problem};
  return std::optional<std::string>(std::move(text));
}

}  // namespace tvremote
