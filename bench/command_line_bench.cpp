// The command line as a person runs it: the whole process of `tvremote codes`, `export` and
// `send`, from its start to its exit, beside a small C program that writes the same file
// (bench/baseline_writer.c). The two run in turn, ours then the yardstick, so that a machine
// whose speed drifts moves both alike; each figure is the median of the pair-by-pair ratios,
// of the wall time and of the CPU time the process used (the kernel's share of its start and
// exit included). scripts/bench holds the goals.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_dir.hpp"

extern char** environ;

namespace tvremote {
namespace {

constexpr int kPairs = 40;

struct Run {
  double wall_ms;
  double cpu_ms;
};

double ms_of(const timeval& time) {
  return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// Runs `args` with standard output into `out`. Throws unless it exits 0.
Run run(const std::vector<std::string>& args, const std::filesystem::path& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto ended = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
  return {std::chrono::duration<double, std::milli>(ended - started).count(),
          ms_of(usage.ru_utime) + ms_of(usage.ru_stime)};
}

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// What each command writes, and where: standard output or the file it is told.
struct Command {
  std::vector<std::string> args;
  std::string writes;  // empty: standard output
};

Command command(int which, const std::filesystem::path& dir) {
  switch (which) {
    case 0:
      return {{TVREMOTE_BINARY, "codes"}, ""};
    case 1:
      return {{TVREMOTE_BINARY, "export", "--format", "lircd", "--output",
               (dir / "tvremote.lircd.conf").string()},
              (dir / "tvremote.lircd.conf").string()};
    default:
      return {{TVREMOTE_BINARY, "send", "CMD_TV_VOLUME_UP", "--ir",
               "capture:" + (dir / "ir.txt").string(), "--data-dir", (dir / "data").string()},
              (dir / "ir.txt").string()};
  }
}

void BM_CommandLineOverCProgram(benchmark::State& state) {
  BenchDir dir;
  const Command ours = command(static_cast<int>(state.range(0)), dir.path());
  const std::filesystem::path out = dir.path() / "stdout.txt";
  // One run first: the store exists and the yardstick has the very bytes to write.
  run(ours.args, out);
  const std::filesystem::path reference = dir.path() / "reference";
  std::filesystem::copy_file(ours.writes.empty() ? out : std::filesystem::path(ours.writes),
                             reference);
  std::vector<std::string> yardstick = {BASELINE_WRITER, reference.string()};
  if (!ours.writes.empty()) yardstick.push_back((dir.path() / "baseline_out").string());

  std::vector<double> ours_ms;
  std::vector<double> baseline_ms;
  std::vector<double> ratios;
  std::vector<double> ours_cpu_ms;
  std::vector<double> baseline_cpu_ms;
  std::vector<double> cpu_ratios;
  for (auto _ : state) {
    for (int pair = 0; pair < kPairs; ++pair) {
      const Run our_run = run(ours.args, out);
      const Run baseline_run = run(yardstick, out);
      ours_ms.push_back(our_run.wall_ms);
      baseline_ms.push_back(baseline_run.wall_ms);
      ratios.push_back(our_run.wall_ms / baseline_run.wall_ms);
      ours_cpu_ms.push_back(our_run.cpu_ms);
      baseline_cpu_ms.push_back(baseline_run.cpu_ms);
      cpu_ratios.push_back(our_run.cpu_ms / baseline_run.cpu_ms);
    }
  }
  state.counters["wall_ms"] = median(ours_ms);
  state.counters["c_program_ms"] = median(baseline_ms);
  state.counters["ratio"] = median(ratios);
  state.counters["cpu_ms"] = median(ours_cpu_ms);
  state.counters["c_program_cpu_ms"] = median(baseline_cpu_ms);
  state.counters["cpu_ratio"] = median(cpu_ratios);
}
BENCHMARK(BM_CommandLineOverCProgram)
    ->ArgName("command")  // 0 codes, 1 export --format lircd, 2 send
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tvremote
