#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/expected.hpp"

namespace tvremote {

// How a running app is reached from another process on this machine: its page's base address
// (loopback, e.g. "http://127.0.0.1:8080") and its access token.
struct RunningApp {
  pid_t pid = 0;
  std::string url;
  std::string token;
};

// Writes the runtime file of the data directory, readable by this user alone (mode 0600),
// atomically: a reader finds the old file or the new one, never half of one.
Expected<void> publish_running_app(const std::filesystem::path& data_dir, const RunningApp& app);
// Removes it, when it is this process's; at a clean exit.
void withdraw_running_app(const std::filesystem::path& data_dir);
// The app that the runtime file names, when that process is still alive and this user's, a
// process of this user's holds the data directory's instance lock, and the file and the
// directory are this user's own and private; otherwise none (a stale file of a crashed run is
// ignored, even once its pid is another program's).
std::optional<RunningApp> find_running_app(const std::filesystem::path& data_dir);

// The runtime file of a data directory.
std::filesystem::path running_app_file(const std::filesystem::path& data_dir);

}  // namespace tvremote
