#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/raw_http.hpp"

extern char** environ;

namespace tvremote::testing_support {

using namespace std::chrono_literals;

// Every wait on the program is bounded, so a program that hangs fails the test.
constexpr auto kProgramWatchdog = 20s;

// The tvremote binary (or another program) run with `args`, and `environment` ("NAME=value")
// added to this process's; its stdout and stderr are read into one text.
class Program {
 public:
  explicit Program(std::vector<std::string> args) : Program(TVREMOTE_BINARY, std::move(args)) {}
  Program(const std::string& executable, std::vector<std::string> args,
          const std::vector<std::string>& environment = {}) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    output_ = pipe_fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    args.insert(args.begin(), executable);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable) envp.push_back(*variable);
    for (const std::string& variable : environment)
      envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    const int spawned =
        posix_spawn(&pid_, executable.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (spawned != 0) throw std::runtime_error("cannot start " + executable);
  }
  ~Program() {
    if (!status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(output_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Reads output until `pattern` shows up, the output ends or `within` (the watchdog) passes.
  std::string read_until(const std::regex& pattern,
                         std::chrono::milliseconds within = kProgramWatchdog) {
    const auto give_up = std::chrono::steady_clock::now() + within;
    while (!std::regex_search(output_text_, pattern) && read_some(100ms) &&
           std::chrono::steady_clock::now() < give_up) {
    }
    return output_text_;
  }

  // The whole output, once the program has ended.
  std::string read_all() {
    wait_exit();
    while (read_some(0ms)) {
    }
    return output_text_;
  }

  // The exit status once the program ended; nothing if it did not end in time.
  std::optional<int> wait_exit() {
    const auto give_up = std::chrono::steady_clock::now() + kProgramWatchdog;
    while (!status_ && std::chrono::steady_clock::now() < give_up) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else {
        read_some(10ms);  // keeps the pipe from filling up
      }
    }
    return status_;
  }

  void signal(int number) { kill(pid_, number); }

 private:
  // False once the output has ended.
  bool read_some(std::chrono::milliseconds wait) {
    pollfd fd{output_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return true;
    char buffer[4096];
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_text_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = 0;
  int output_ = -1;
  std::string output_text_;
  std::optional<int> status_;
};

// The line with which the app says where its page is.
inline const std::regex kStartLine(
    R"(tvremote: open http://127\.0\.0\.1:(\d+)/#token=([0-9a-f]{32})\n)");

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

// One request to the app's HTTP API with its token, on a connection of its own.
inline std::string request(const StartLine& start, const std::string& method,
                           const std::string& path, const std::string& body = {}) {
  RawConnection connection(start.port);
  connection.send(
      method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(start.port) +
      "\r\nAuthorization: Bearer " + start.token +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nConnection: close\r\n\r\n" + body);
  return connection.receive_response(kProgramWatchdog);
}

}  // namespace tvremote::testing_support
