#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tvremote {

// What the kernel counts for a process, summed over its threads.
struct ProcessCounters {
  double cpu_ms = 0;
  long context_switches = 0;
  double main_thread_cpu_ms = 0;  // the engine's thread, whose id is the process's
};

inline ProcessCounters counters_of(pid_t pid) {
  ProcessCounters counters;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double run_ns = 0;
    if (schedstat >> run_ns) counters.cpu_ms += run_ns / 1e6;
    if (task.path().filename() == std::to_string(pid)) counters.main_thread_cpu_ms = run_ns / 1e6;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos) {
        counters.context_switches += std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  return counters;
}

}  // namespace tvremote
