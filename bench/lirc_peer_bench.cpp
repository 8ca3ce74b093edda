// The app's LIRC socket beside the peer people would use instead, lircd itself (its file
// driver, which writes each signal's pulses and spaces to a file as the capture emitter does),
// loaded with the app's own lircd export; and the same key through POST /api/send. Each is sent
// one SEND_ONCE (or POST) at a time on one kept connection, paced as lircd paces its sends.
//
// Reported per send: the server's CPU time and context switches, and the time until its whole
// answer is read (p50, p99). scripts/bench holds each figure's goal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_dir.hpp"
#include "process_counters.hpp"
#include "served_program.hpp"
#include "support/raw_http.hpp"

extern char** environ;

namespace tvremote {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kSends = 100;
constexpr int kWarmUpSends = 5;
// lircd holds a send back until the previous signal and the remote's gap have passed (some
// 170 ms for this key); sends further apart than that compare the work around the signal.
constexpr int kLeastBetweenSendsMs = 200;
constexpr int kMostBetweenSendsMs = 220;
constexpr auto kGiveUp = 20s;
constexpr const char* kLircd = "/usr/sbin/lircd";
constexpr const char* kRemote = "tvremote-model1-38381hz";
constexpr const char* kKey = "CMD_TV_VOLUME_UP";

enum class Door { AppLircSocket, Lircd, AppHttp };

pid_t spawn(std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + args.front());
  return pid;
}

// A connection to a LIRC socket, retried until the server listens.
class LircClient {
 public:
  explicit LircClient(const std::filesystem::path& socket_path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    const auto give_up = Clock::now() + kGiveUp;
    for (;;) {
      fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return;
      ::close(fd_);
      if (Clock::now() > give_up)
        throw std::runtime_error("no LIRC socket at " + socket_path.string());
      std::this_thread::sleep_for(10ms);
    }
  }
  ~LircClient() { ::close(fd_); }
  LircClient(const LircClient&) = delete;
  LircClient& operator=(const LircClient&) = delete;

  // Sends one command and reads its whole answer; whether it succeeded.
  bool ask(const std::string& command) {
    const std::string line = command + "\n";
    if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
    answer_.clear();
    while (answer_.find("END\n") == std::string::npos) {
      char buffer[512];
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got <= 0) return false;
      answer_.append(buffer, static_cast<std::size_t>(got));
    }
    return answer_.find("\nSUCCESS\n") != std::string::npos;
  }
  const std::string& answer() const { return answer_; }

 private:
  int fd_ = -1;
  std::string answer_;
};

// lircd on its file driver, loaded with the app's lircd export; ended with SIGTERM.
class Lircd {
 public:
  explicit Lircd(const std::filesystem::path& dir) : socket_(dir / "lircd.socket") {
    const std::string config = (dir / "tvremote.lircd.conf").string();
    int status = 0;
    const pid_t exporter =
        spawn({TVREMOTE_BINARY, "export", "--format", "lircd", "--output", config});
    if (waitpid(exporter, &status, 0) != exporter || status != 0)
      throw std::runtime_error("tvremote export --format lircd failed");
    pid_ = spawn({kLircd, "--nodaemon", "--driver=file", "--device=" + (dir / "sent.txt").string(),
                  "--output=" + socket_.string(), "--pidfile=" + (dir / "lircd.pid").string(),
                  "--logfile=" + (dir / "lircd.log").string(), config});
  }
  ~Lircd() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Lircd(const Lircd&) = delete;
  Lircd& operator=(const Lircd&) = delete;
  pid_t pid() const { return pid_; }
  const std::filesystem::path& socket() const { return socket_; }

 private:
  std::filesystem::path socket_;
  pid_t pid_ = 0;
};

double percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1))];
}

// Sends `kSends` times through `send` (false: a send failed) and reports the figures of `pid`.
void send_and_report(benchmark::State& state, pid_t pid, const std::function<bool()>& send) {
  for (int i = 0; i < kWarmUpSends; ++i) {
    if (!send()) {
      state.SkipWithError("a warm-up send failed");
      return;
    }
  }
  std::mt19937 thumb(1);
  std::uniform_int_distribution<int> between(kLeastBetweenSendsMs, kMostBetweenSendsMs);
  std::vector<double> answers_us;
  ProcessCounters before{};
  for (auto _ : state) {
    before = counters_of(pid);
    for (int i = 0; i < kSends; ++i) {
      const auto sent = Clock::now();
      if (!send()) {
        state.SkipWithError("a send failed");
        return;
      }
      answers_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(between(thumb)));
    }
  }
  const ProcessCounters after = counters_of(pid);
  state.counters["cpu_us_per_send"] = (after.cpu_ms - before.cpu_ms) * 1000 / kSends;
  state.counters["switches_per_send"] =
      static_cast<double>(after.context_switches - before.context_switches) / kSends;
  state.counters["answer_p50_us"] = percentile(answers_us, 0.50);
  state.counters["answer_p99_us"] = percentile(answers_us, 0.99);
}

void BM_SendOneKey(benchmark::State& state) {
  const BenchDir dir;
  const std::string send_once = std::string("SEND_ONCE ") + kRemote + " " + kKey;
  switch (static_cast<Door>(state.range(0))) {
    case Door::AppLircSocket: {
      const std::filesystem::path socket = dir.path() / "tvremote-lircd.socket";
      const ServedProgram app({"--lircd-socket", socket.string()});
      LircClient client(socket);
      send_and_report(state, app.pid(), [&] { return client.ask(send_once); });
      break;
    }
    case Door::Lircd: {
      if (!std::filesystem::exists(kLircd)) {
        state.SkipWithError("lircd is not installed (scripts/deps --test installs it)");
        return;
      }
      const Lircd lircd(dir.path());
      LircClient client(lircd.socket());
      send_and_report(state, lircd.pid(), [&] { return client.ask(send_once); });
      break;
    }
    case Door::AppHttp: {
      const ServedProgram app;
      testing_support::RawConnection connection("127.0.0.1", app.port());
      const std::string body = std::string(R"({"key":")") + kKey + R"(","model":1})";
      const std::string request =
          "POST /api/send HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(app.port()) +
          "\r\nAuthorization: Bearer " + app.token() +
          "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
          "\r\n\r\n" + body;
      send_and_report(state, app.pid(), [&] {
        return connection.send(request) &&
               testing_support::status_of(connection.receive_response(kGiveUp)) == 200;
      });
      break;
    }
  }
}
BENCHMARK(BM_SendOneKey)
    ->ArgName("door")  // 0: the app's LIRC socket, 1: lircd, 2: the app's POST /api/send
    ->Arg(static_cast<int>(Door::AppLircSocket))
    ->Arg(static_cast<int>(Door::Lircd))
    ->Arg(static_cast<int>(Door::AppHttp))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tvremote
