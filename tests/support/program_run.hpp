#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// Runs a shell command under a watchdog (60 s, so a hung run fails instead of hanging) and
// reads its standard output, with its standard error mixed in when kept.
inline ProgramRun run_command(const std::string& command, Stderr stderr_output = Stderr::Kept) {
  const std::string redirect = stderr_output == Stderr::Kept ? " 2>&1" : " 2>/dev/null";
  ProgramRun run;
  FILE* pipe = ::popen(("timeout 60 " + command + redirect).c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    run.output.append(buffer, n);
  }
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Runs `program` with `args`, each passed as one word.
inline ProgramRun run_program(const std::filesystem::path& program,
                              const std::vector<std::string>& args,
                              Stderr stderr_output = Stderr::Kept) {
  std::string command = shell_quoted(program.string());
  for (const std::string& arg : args) command += " " + shell_quoted(arg);
  return run_command(command, stderr_output);
}

// Runs the built program with `args`.
inline ProgramRun run_tvremote(const std::vector<std::string>& args, Stderr stderr_output) {
  return run_program(TVREMOTE_BINARY, args, stderr_output);
}

// The program's path, looked up on PATH and in the system folders that a user's PATH may lack.
inline std::optional<std::filesystem::path> find_program(const std::string& name) {
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin:/usr/bin";
  std::istringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

}  // namespace tvremote::testing_support
