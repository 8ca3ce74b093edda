#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace tvremote::testing_support {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit by itself
  std::string output;
};

// What the tests read of the program's standard error.
enum class Stderr { Kept, Dropped };

// `text` as one shell word.
inline std::string shell_quoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs `command` in the shell and reads its standard output. `timeout` is the watchdog, so a
// hung run fails instead of hanging.
inline ProgramRun run_shell(const std::string& command) {
  ProgramRun run;
  FILE* pipe = ::popen(("timeout 60 " + command).c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    run.output.append(buffer, n);
  }
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Runs the built program with `args` and reads its standard output, with its standard error
// mixed in when kept.
inline ProgramRun run_tvremote(const std::vector<std::string>& args, Stderr stderr_output) {
  std::string command = shell_quoted(TVREMOTE_BINARY);
  for (const std::string& arg : args) command += " " + shell_quoted(arg);
  command += stderr_output == Stderr::Kept ? " 2>&1" : " 2>/dev/null";
  return run_shell(command);
}

// Every wait on a started program is bounded, so a program that hangs fails the test.
inline constexpr std::chrono::seconds kProgramWatchdog{20};

// The built program started with `args`, running beside the test; its standard output (and
// standard error, when kept) is read into one text. Killed when this goes unless it has ended.
class ProgramProcess {
 public:
  explicit ProgramProcess(std::vector<std::string> args, Stderr stderr_output = Stderr::Kept) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    output_ = pipe_fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    if (stderr_output == Stderr::Kept) {
      posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    args.insert(args.begin(), TVREMOTE_BINARY);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&pid_, TVREMOTE_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) throw std::runtime_error("cannot start " + std::string(TVREMOTE_BINARY));
  }
  ~ProgramProcess() {
    if (!status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(output_);
  }
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Reads output until `pattern` shows up, the output ends or the watchdog fires.
  std::string read_until(const std::regex& pattern) {
    const auto give_up = std::chrono::steady_clock::now() + kProgramWatchdog;
    while (!std::regex_search(output_text_, pattern) && read_some(std::chrono::milliseconds(100)) &&
           std::chrono::steady_clock::now() < give_up) {
    }
    return output_text_;
  }

  // The whole output, once the program has ended.
  std::string read_all() {
    wait_exit();
    while (read_some(std::chrono::milliseconds(0))) {
    }
    return output_text_;
  }

  // The exit status once the program ended; nothing if it did not end in time.
  std::optional<int> wait_exit() {
    const auto give_up = std::chrono::steady_clock::now() + kProgramWatchdog;
    while (!status_ && std::chrono::steady_clock::now() < give_up) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else {
        read_some(std::chrono::milliseconds(10));  // keeps the pipe from filling up
      }
    }
    return status_;
  }

  void signal(int number) { ::kill(pid_, number); }

 private:
  // False once the output has ended.
  bool read_some(std::chrono::milliseconds wait) {
    pollfd fd{output_, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return true;
    char buffer[4096];
    const ssize_t got = ::read(output_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_text_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = 0;
  int output_ = -1;
  std::string output_text_;
  std::optional<int> status_;
};

// The line the program prints once it serves: its address and access token.
inline const std::regex kStartLine(
    R"(tvremote: open http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{32})\n)");

struct StartLine {
  std::uint16_t port = 0;
  std::string token;
};

// The port and token of the start line in `output`; port 0 when there is none.
inline StartLine start_line_of(const std::string& output) {
  std::smatch match;
  if (!std::regex_search(output, match, kStartLine)) return {};
  return {static_cast<std::uint16_t>(std::stoi(match[1].str())), match[2].str()};
}

}  // namespace tvremote::testing_support
