/*
 * Writes a file by filling a temporary one in the same folder and renaming it over the target, so
 * a reader sees the old text or the new, never a part. Both entry points first settle the target's
 * mode, which is also where an unsuitable target is refused.
 */
#include "app/cli/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/os_error.hpp"
#include "platform/write_fully.hpp"

namespace tvremote {
namespace {

Error fail(const std::filesystem::path& path, const std::string& why) {
  return Error{"cannot write " + path.string() + ": " + why};
}

// The mode a new file gets from open(): 0666 less the umask.
mode_t new_file_mode() {
  // The umask can only be read by setting it, so it is put back at once. With 022 the result is
  // 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The mode the file at `path` is to have, or why it may not be replaced.
Expected<mode_t> mode_for(const std::filesystem::path& path) {
  // lstat, not stat, so that a link is seen as itself and refused.
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) {
      return fail(path,
                  "it is not a regular file (a link, a device or a directory); name a "
                  "file, or - for standard output");
    }
    return static_cast<mode_t>(existing.st_mode & 07777);
  }
  if (errno != ENOENT) return fail(path, last_os_error());
  return new_file_mode();
}

}  // namespace

Expected<void> can_replace(const std::filesystem::path& path) {
  TRY(mode_for(path));
  return {};
}

Expected<void> replace_file(const std::filesystem::path& path, std::string_view text) {
  TRY_VALUE(mode, mode_for(path));
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string partial = (folder / ("." + path.filename().string() + ".partial-XXXXXX")).string();
  const int fd = ::mkostemp(partial.data(), O_CLOEXEC);
  if (fd < 0) return fail(path, last_os_error());
  // mkostemp creates the file as 0600; the final mode is set before the rename makes it visible.
  const bool written = write_fully(fd, text) && ::fchmod(fd, mode) == 0;
  const int write_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(partial.c_str(), path.c_str()) != 0) {
    // Taken before unlink can change errno. After a good write it comes from close or, if that
    // succeeded, from rename.
    const int why = !written ? write_errno : errno;
    ::unlink(partial.c_str());
    return fail(path, os_error(why));
  }
  return {};
}

}  // namespace tvremote
