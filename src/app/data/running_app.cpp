#include "app/data/running_app.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/data/data_dir.hpp"
#include "app/data/private_file.hpp"
#include "runtime/os/instance_lock.hpp"

namespace tvremote {
namespace {

// A live process of this user's: the owner of its /proc entry is its real user.
bool own_process_alive(pid_t pid) {
  struct stat info {};
  return pid > 0 && ::stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0 &&
         info.st_uid == ::getuid();
}

}  // namespace

std::filesystem::path running_app_file(const std::filesystem::path& data_dir) {
  return data_dir / "tvremote.running";
}

Expected<void> publish_running_app(const std::filesystem::path& data_dir, const RunningApp& app) {
  const std::string text =
      nlohmann::json{{"pid", app.pid}, {"url", app.url}, {"token", app.token}}.dump() + "\n";
  return write_private_file(running_app_file(data_dir), text, FileSync::NotNeeded);
}

namespace {

// What the runtime file says, when it is this user's own and private and well formed; whether
// that app still runs is for the caller to ask.
std::optional<RunningApp> read_running_app(const std::filesystem::path& data_dir) {
  const std::filesystem::path file = running_app_file(data_dir);
  struct stat info {};
  // Another user's file, or one others may read, is not to be trusted with the token.
  if (::stat(file.c_str(), &info) != 0 || info.st_uid != ::getuid() || (info.st_mode & 077) != 0 ||
      !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  const auto pid = parsed.find("pid");
  const auto url = parsed.find("url");
  const auto token = parsed.find("token");
  if (pid == parsed.end() || !pid->is_number_integer() || url == parsed.end() ||
      !url->is_string() || token == parsed.end() || !token->is_string()) {
    return std::nullopt;
  }
  const long long number = pid->get<long long>();
  if (number <= 0 || number > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return RunningApp{static_cast<pid_t>(number), url->get<std::string>(), token->get<std::string>()};
}

}  // namespace

void withdraw_running_app(const std::filesystem::path& data_dir) {
  const std::optional<RunningApp> app = read_running_app(data_dir);
  if (app && app->pid == ::getpid()) ::unlink(running_app_file(data_dir).c_str());
}

std::optional<RunningApp> find_running_app(const std::filesystem::path& data_dir) {
  // In a directory that others may change, they may have planted the file or taken the lock.
  if (!check_own_data_dir(data_dir)) return std::nullopt;
  std::optional<RunningApp> app = read_running_app(data_dir);
  // A live pid alone proves little: after a crash and a reboot it may be another program's.
  // The app holds the data directory's lock for as long as it runs.
  if (!app || !own_process_alive(app->pid) || !InstanceLock::held_by_this_user(data_dir)) {
    return std::nullopt;
  }
  return app;
}

}  // namespace tvremote
