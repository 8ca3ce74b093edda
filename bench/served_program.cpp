/*
 * Runs one server as a child process for the lifetime of an object. The constructor prepares a
 * folder, spawns the program with its standard output on a pipe, then blocks until the printed
 * address and token have been parsed, so a constructed object has its port and token set. The
 * destructor works in the reverse order.
 */
#include "served_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <regex>
#include <stdexcept>

extern char** environ;

namespace tvremote {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kGiveUp = std::chrono::seconds(20);

// Together with the process id this keeps folder names apart: the first object in process 4242
// gets tvremote-bench-4242-1, the next ends in -2. The atomic lets threads construct objects at
// once.
int next_number() {
  static std::atomic<int> made{0};
  return ++made;
}

}  // namespace

ServedProgram::ServedProgram(const std::vector<std::string>& extra_args, Server server,
                             AdLoads loads)
    : dir_(std::filesystem::temp_directory_path() /
           ("tvremote-bench-" + std::to_string(getpid()) + "-" + std::to_string(next_number()))) {
  // Process ids are reused, so a folder of the same name may remain from an earlier run.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  write_config(loads);
  int pipe_fds[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 puts on its standard
  // output lacks the flag and survives.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string capture = (dir_ / "ir.txt").string();
  std::vector<std::string> args = server == Server::Baseline
                                      ? std::vector<std::string>{BASELINE_SERVER, capture}
                                      : std::vector<std::string>{TVREMOTE_BINARY,
                                                                 "--listen",
                                                                 "127.0.0.1:0",
                                                                 "--data-dir",
                                                                 (dir_ / "data").string(),
                                                                 "--ir",
                                                                 "capture:" + capture,
                                                                 "--config",
                                                                 (dir_ / "tvremote.toml").string()};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  // These pointers lead into the strings of args, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int spawned =
      posix_spawn(&pid_, args.front().c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a write end, a child that exited early would never show as end of
  // file, and the wait would last until kGiveUp.
  close(pipe_fds[1]);
  output_ = pipe_fds[0];
  if (spawned != 0) throw std::runtime_error("cannot start " + args.front());
  read_start_line();
}

ServedProgram::~ServedProgram() {
  kill(pid_, SIGTERM);
  // Waiting reaps the child and ensures it has stopped writing before its folder is removed.
  waitpid(pid_, nullptr, 0);
  close(output_);
  std::filesystem::remove_all(dir_);
}

void ServedProgram::write_config(AdLoads loads) const {
  std::ofstream config(dir_ / "tvremote.toml");
  for (const char* network : {"admob", "audience_network", "ironsource"}) {
    config << "[sim." << network << ".interstitial]\nfill = 0\n";
    if (loads == AdLoads::AtOnce) config << "latency_ms = 0\n";
  }
  if (!config.flush()) throw std::runtime_error("cannot write the configuration");
}

void ServedProgram::read_start_line() {
  // The slash after the port and the fixed 32 digits keep a line cut off between two reads from
  // matching too early.
  const std::regex start(R"(open http://127\.0\.0\.1:(\d+)/[?#]token=([0-9a-f]{32}))");
  std::string text;
  std::smatch match;
  const auto give_up = Clock::now() + kGiveUp;
  while (!std::regex_search(text, match, start)) {
    pollfd fd{output_, POLLIN, 0};
    char buffer[512];
    // The 100 ms poll lets the deadline be checked even when the child prints nothing.
    if (Clock::now() > give_up || poll(&fd, 1, 100) < 0) {
      throw std::runtime_error("tvremote printed no address");
    }
    if (fd.revents == 0) continue;
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got <= 0) throw std::runtime_error("tvremote ended before printing its address");
    text.append(buffer, static_cast<std::size_t>(got));
  }
  port_ = static_cast<std::uint16_t>(std::stoi(match[1].str()));
  token_ = match[2].str();
}

}  // namespace tvremote
