// The web page's view of the app, over loopback: a click's round trip (POST until the snapshot
// shows the result) at p50 and p99, and the idle server's CPU and resident memory with a page
// open. Goals: p99 under 5 ms, idle under 1 % of a core, under 30 MiB.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <spdlog/sinks/null_sink.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/ad_overlays.hpp"
#include "app/app_runtime.hpp"
#include "app/app_scenes.hpp"
#include "app/engine_gateway.hpp"
#include "fakes/memory_store.hpp"
#include "runtime/clock.hpp"
#include "web/web_server.hpp"

namespace tvremote {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr auto kGiveUp = std::chrono::seconds(10);

// The whole app on the real clock, its loop on a thread of its own, served on a free port.
class ServedApp {
 public:
  ServedApp() {
    auto server = WebServer::start(gateway_, {"127.0.0.1", 0}, AccessToken(kToken));
    if (!server) throw std::runtime_error(server.error());
    server_ = std::move(server.value());
    loop_ = std::thread([this] {
      engine().start(scenes_.first_scene);
      engine().run();
      gateway_.finish();
    });
  }
  ~ServedApp() {
    engine().stop();
    loop_.join();
    server_.reset();
  }

  std::unique_ptr<httplib::Client> client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", server_->address().port);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    client->set_read_timeout(10, 0);
    client->set_default_headers({{"Authorization", std::string("Bearer ") + kToken}});
    return client;
  }

 private:
  RuntimeEngine& engine() { return runtime_.engine(); }

  AppScenes scenes_ = make_app_scenes(SceneValues{});
  MemoryStore store_;
  RealClock clock_;
  AppRuntime runtime_{AppRuntimeOptions{.store = &store_,
                                        .clock = &clock_,
                                        .scenes = std::move(scenes_.registry),
                                        .make_emitter = nullptr,
                                        .log_sink = std::make_shared<spdlog::sinks::null_sink_mt>(),
                                        .http = HttpAccess::None}};
  EngineGateway gateway_{runtime_.engine(), runtime_.toasts(), runtime_.log(),
                         kMainThreadAnswerTimeout, ad_overlay_hooks(runtime_)};
  std::unique_ptr<WebServer> server_;
  std::thread loop_;
};

nlohmann::json get_state(httplib::Client& client) {
  const auto reply = client.Get("/api/state");
  if (!reply || reply->status != 200) throw std::runtime_error("GET /api/state failed");
  return nlohmann::json::parse(reply->body);
}

std::string text_of(const nlohmann::json& state, const std::string& name) {
  for (const auto& object : state.at("objects")) {
    if (object.at("name") == name) return object.at("text");
  }
  return {};
}

// Polls until the snapshot satisfies `done`; throws after kGiveUp.
template <class Done>
void wait_for_state(httplib::Client& client, Done done) {
  const auto give_up = Clock::now() + kGiveUp;
  while (!done(get_state(client))) {
    if (Clock::now() > give_up) throw std::runtime_error("the screen never showed the result");
  }
}

double percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
  return samples[index];
}

// Next and previous on the testing screen in turn, each until the counter shows its result.
// The argument is the pause between clicks in ms: 0 clicks back to back, while the loop still
// runs the frames the last click set off; 100 leaves it asleep, as a person's taps do.
void BM_ClickRoundTrip(benchmark::State& state) {
  ServedApp app;
  auto client = app.client();
  wait_for_state(*client, [](const nlohmann::json& s) { return s.at("scene") == "test"; });
  const auto pause = std::chrono::milliseconds(state.range(0));
  std::vector<double> round_trips_ms;
  int counter = 1;
  for (auto _ : state) {
    std::this_thread::sleep_for(pause);
    const bool forward = counter == 1;
    const auto start = Clock::now();
    const std::string body = forward ? R"({"object":"nextBtn"})" : R"({"object":"previousBtn"})";
    const auto clicked = client->Post("/api/click", body, "application/json");
    if (!clicked || clicked->status != 200) {
      state.SkipWithError("the click was refused");
      return;
    }
    counter += forward ? 1 : -1;
    const std::string shown = "<color=#009688>" + std::to_string(counter) + "</color>";
    wait_for_state(*client, [&](const nlohmann::json& s) {
      return text_of(s, "remoteCountText").starts_with(shown);
    });
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    round_trips_ms.push_back(took.count());
    state.SetIterationTime(took.count() / 1000.0);
  }
  state.counters["p50_ms"] = percentile(round_trips_ms, 0.50);
  state.counters["p99_ms"] = percentile(round_trips_ms, 0.99);
}
BENCHMARK(BM_ClickRoundTrip)
    ->Arg(0)
    ->Arg(100)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// The app with a page open (its event stream connected) and nobody tapping: the CPU it uses
// over each second, and the memory it holds.
void BM_IdleServerWithAPageOpen(benchmark::State& state) {
  ServedApp app;
  auto client = app.client();
  wait_for_state(*client, [](const nlohmann::json& s) { return s.at("scene") == "test"; });
  std::atomic<bool> leaving{false};
  std::atomic<bool> streaming{false};
  std::thread page([&] {
    auto events = app.client();
    events->Get("/api/events", [&](const char*, std::size_t) {
      streaming = true;
      return !leaving.load();
    });
  });
  const auto give_up = Clock::now() + kGiveUp;
  while (!streaming && Clock::now() < give_up) std::this_thread::yield();
  // The frames the start set off die down first.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  double cpu_seconds = 0;
  double wall_seconds = 0;
  for (auto _ : state) {
    const double cpu_before = process_cpu_seconds();
    const auto wall_before = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    cpu_seconds += process_cpu_seconds() - cpu_before;
    wall_seconds += std::chrono::duration<double>(Clock::now() - wall_before).count();
  }
  state.counters["cpu_percent_of_a_core"] = 100.0 * cpu_seconds / wall_seconds;
  state.counters["resident_MiB"] = resident_mib();
  leaving = true;
  // The stream's next keep-alive or change lets the page leave; a click makes one now.
  client->Post("/api/click", R"({"object":"nextBtn"})", "application/json");
  page.join();
}
BENCHMARK(BM_IdleServerWithAPageOpen)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tvremote
