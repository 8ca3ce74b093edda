// The MQTT door across a house and a street: 1, 10 and 50 app processes (each with its own
// data directory and capture file) on one mosquitto broker, and a client that publishes 20
// commands a second spread over them. Measured: publish to the capture file written (p50,
// p99, seen by inotify), the CPU that the apps and the broker spend per command, and each
// app's memory. The 1-app run also sends the same key through POST /api/send and the LIRC
// socket, interleaved, so that the three doors are compared in one run.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/mqtt/mqtt_link.hpp"
#include "app/mqtt/mqtt_settings.hpp"
#include "bench_dir.hpp"
#include "served_program.hpp"
#include "support/mosquitto_broker.hpp"
#include "support/spawned_program.hpp"

namespace tvremote {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kCommandGap = 50ms;  // 20 a second
constexpr int kCommands = 200;
constexpr int kDoorRounds = 30;
constexpr const char* kKey = "CMD_TV_POWER_TOGGLE";
constexpr const char* kLircLine = "SEND_ONCE tvremote-model1-38029hz CMD_TV_POWER_TOGGLE\n";

class QuietLog final : public Log {
 public:
  void info(std::string_view) override {}
  void error(std::string_view) override {}
};

// User and system CPU of a process so far, in µs.
double cpu_us(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);
  }
  return ticks * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double rss_mb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// Tells when each app's capture folder sees a write or a new part.
class CaptureWatch {
 public:
  CaptureWatch() : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {}
  ~CaptureWatch() { close(fd_); }
  int watch(const std::filesystem::path& dir) {
    return inotify_add_watch(fd_, dir.c_str(), IN_MODIFY | IN_CREATE);
  }
  void drain() {
    while (wait_for(-1, 0ms)) {
    }
  }
  // Waits until a capture file of watch `wd` is written; true when it was.
  bool wait_for(int wd, std::chrono::milliseconds timeout) {
    const auto give_up = Clock::now() + timeout;
    while (true) {
      alignas(inotify_event) char buffer[4096];
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        const std::string name = event->len > 0 ? event->name : "";
        if ((wd < 0 || event->wd == wd) && name.rfind("ir", 0) == 0) return true;
      }
      if (got > 0) continue;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{fd_, POLLIN, 0};
      poll(&ready, 1, static_cast<int>(left.count()));
    }
  }

 private:
  int fd_;
};

struct App {
  std::unique_ptr<ServedProgram> program;
  std::string send_topic;
  int watch = -1;
};

// One LIRC client connection; a send returns once lircd's END has come.
class LircClient {
 public:
  explicit LircClient(const std::filesystem::path& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const auto give_up = Clock::now() + 10s;
    while (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      if (Clock::now() > give_up) throw std::runtime_error("no LIRC socket");
      std::this_thread::sleep_for(10ms);
    }
  }
  ~LircClient() { close(fd_); }
  void send_once() {
    if (write(fd_, kLircLine, std::strlen(kLircLine)) < 0) throw std::runtime_error("write");
    std::string answer;
    char buffer[512];
    while (answer.find("END\n") == std::string::npos) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) throw std::runtime_error("LIRC socket closed");
      answer.append(buffer, static_cast<std::size_t>(got));
    }
  }

 private:
  int fd_;
};

void BM_MqttDoorAcrossApps(benchmark::State& state) {
  const auto programs = testing_support::find_mosquitto();
  if (!programs) {
    state.SkipWithError(testing_support::kNoMosquitto);
    return;
  }
  const int count = static_cast<int>(state.range(0));
  BenchDir dir;
  testing_support::MosquittoBroker broker(*programs, dir.path());
  const std::filesystem::path lirc_socket = dir.path() / "lircd.socket";
  CaptureWatch captures;
  std::vector<App> apps;
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> args{"--mqtt", broker.url()};
    if (i == 0) args.insert(args.end(), {"--lircd-socket", lirc_socket.string()});
    App app;
    app.program = std::make_unique<ServedProgram>(args);
    app.send_topic = "tvremote/" + default_node_id(host, app.program->data_dir()) + "/send";
    app.watch = captures.watch(app.program->dir());
    apps.push_back(std::move(app));
  }

  // The client: one connection, as a home-automation host has.
  std::mutex mutex;
  std::map<std::string, std::string> availability;
  MqttLinkCallbacks callbacks;
  std::unique_ptr<MqttLink> client;
  callbacks.on_connected = [&client] { client->subscribe("tvremote/+/availability"); };
  callbacks.on_message = [&](MqttMessage message) {
    std::lock_guard lock(mutex);
    availability[message.topic] = message.payload;
  };
  QuietLog log;
  MqttLinkSettings settings;
  settings.broker = MqttBroker{"127.0.0.1", broker.port(), false};
  settings.client_id = "tvremote-bench-client";
  settings.will_topic = "bench/client";
  settings.will_payload = "gone";
  client = std::move(MqttLink::make(settings, callbacks, log).value());
  client->connect();
  const auto give_up = Clock::now() + 60s;
  while (Clock::now() < give_up) {
    std::lock_guard lock(mutex);
    if (std::count_if(availability.begin(), availability.end(),
                      [](const auto& entry) { return entry.second == "online"; }) == count)
      break;
  }
  std::this_thread::sleep_for(1s);  // the apps' first state and discovery settle
  captures.drain();

  std::vector<double> latencies;
  int lost = 0;
  std::vector<double> app_cpu_before;
  for (const App& app : apps) app_cpu_before.push_back(cpu_us(app.program->pid()));
  const double broker_cpu_before = cpu_us(broker.pid());
  for (auto _ : state) {
    auto next = Clock::now();
    for (int i = 0; i < kCommands; ++i) {
      const App& app = apps[static_cast<std::size_t>(i % count)];
      std::this_thread::sleep_until(next);
      next += kCommandGap;
      // What the last command wrote (a new part of a capture is two events) is not this one's.
      captures.drain();
      const auto sent = Clock::now();
      client->publish(app.send_topic, kKey, false);
      if (captures.wait_for(app.watch, 2000ms)) {
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      } else {
        ++lost;
      }
    }
  }
  double app_cpu = 0;
  double rss_total = 0;
  double rss_max = 0;
  for (std::size_t i = 0; i < apps.size(); ++i) {
    app_cpu += cpu_us(apps[i].program->pid()) - app_cpu_before[i];
    const double rss = rss_mb(apps[i].program->pid());
    rss_total += rss;
    rss_max = std::max(rss_max, rss);
  }
  const double broker_cpu = cpu_us(broker.pid()) - broker_cpu_before;
  state.counters["p50_ms"] = percentile(latencies, 0.5);
  state.counters["p99_ms"] = percentile(latencies, 0.99);
  state.counters["lost"] = lost;
  state.counters["apps_cpu_us_per_command"] = app_cpu / kCommands;
  state.counters["broker_cpu_us_per_command"] = broker_cpu / kCommands;
  state.counters["rss_mb_per_app"] = rss_total / static_cast<double>(count);
  state.counters["rss_mb_max"] = rss_max;

  if (count == 1) {
    // The three doors side by side, one press each in turn, on the same app.
    const App& app = apps.front();
    LircClient lirc(lirc_socket);
    const testing_support::StartLine start{app.program->port(), app.program->token()};
    std::map<std::string, std::vector<double>> doors;
    for (int round = 0; round < kDoorRounds; ++round) {
      for (const std::string door : {"mqtt", "http", "lirc"}) {
        std::this_thread::sleep_for(kCommandGap);
        captures.drain();
        const auto sent = Clock::now();
        if (door == "mqtt") {
          client->publish(app.send_topic, kKey, false);
        } else if (door == "http") {
          testing_support::request(start, "POST", "/api/send",
                                   std::string("{\"key\":\"") + kKey + "\"}");
        } else {
          lirc.send_once();
        }
        if (captures.wait_for(app.watch, 2000ms))
          doors[door].push_back(
              std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      }
    }
    for (const auto& [door, times] : doors) {
      state.counters[door + "_p50_ms"] = percentile(times, 0.5);
      state.counters[door + "_p99_ms"] = percentile(times, 0.99);
    }
  }
  client->stop();
}

BENCHMARK(BM_MqttDoorAcrossApps)
    ->ArgName("apps")
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tvremote
