#include "app/data/data_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/os_error.hpp"

namespace tvremote {
namespace {

constexpr const char* kAppDirName = "tvremote";
constexpr mode_t kPrivateDirMode = 0700;

bool set(const char* value) {
  return value != nullptr && *value != '\0';
}

// Creates `dir` and its missing parents one by one, each with the private mode (mkdir's mode,
// unlike create_directories, applies to every level made).
Expected<std::filesystem::path> make_private_dirs(const std::filesystem::path& dir) {
  std::filesystem::path part;
  for (const std::filesystem::path& name : dir) {
    part /= name;
    if (::mkdir(part.c_str(), kPrivateDirMode) == 0 || errno == EEXIST) {
      struct stat status {};
      if (::stat(part.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return Error{"data directory " + dir.string() + ": " + part.string() +
                     " is in the way and is not a directory"};
      }
      continue;
    }
    return Error{"data directory " + dir.string() + ": cannot create " + part.string() + ": " +
                 last_os_error()};
  }
  return dir;
}

}  // namespace

Expected<void> check_own_data_dir(const std::filesystem::path& dir) {
  struct stat status {};
  if (::stat(dir.c_str(), &status) != 0) {
    return Error{"data directory " + dir.string() + ": " + last_os_error()};
  }
  if (status.st_uid != ::getuid()) {
    return Error{"data directory " + dir.string() + " belongs to another user (uid " +
                 std::to_string(status.st_uid) + "); use a directory of your own"};
  }
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    return Error{"data directory " + dir.string() + " may be changed by other users (mode " + mode +
                 "); chmod go-w it, or use a directory of your own"};
  }
  return {};
}

Expected<std::filesystem::path> locate_data_dir(const std::optional<std::filesystem::path>& chosen,
                                                const EnvironmentLookup& environment) {
  if (chosen) {
    if (chosen->empty()) return Error{"the data directory is empty; name a directory"};
    return *chosen;
  }
  const char* xdg = environment("XDG_DATA_HOME");
  if (set(xdg) && std::filesystem::path(xdg).is_absolute()) {
    return std::filesystem::path(xdg) / kAppDirName;
  }
  const char* home = environment("HOME");
  if (set(home)) return std::filesystem::path(home) / ".local" / "share" / kAppDirName;
  return Error{"no data directory: give one with --data-dir, or set XDG_DATA_HOME or HOME"};
}

Expected<std::filesystem::path> prepare_data_dir(const std::optional<std::filesystem::path>& chosen,
                                                 const EnvironmentLookup& environment) {
  Expected<std::filesystem::path> dir = locate_data_dir(chosen, environment);
  if (!dir) return dir;
  dir = make_private_dirs(*dir);
  if (!dir) return dir;
  // Another user who may add or replace its files could take the lock or plant the runtime file.
  TRY(check_own_data_dir(*dir));
  return dir;
}

std::filesystem::path store_file(const std::filesystem::path& data_dir) {
  return data_dir / "store.sqlite3";
}

}  // namespace tvremote
