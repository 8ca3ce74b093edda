// While a transmitter sends, the main loop waits for the signal's air time (60 to 130 ms for
// these codes), as the kernel's write returns only once the signal has gone out. Other pages
// must not wait on it: they read published snapshots. Measured on the app in this process
// (SQLite store, the lirc emitter on a stand-in transmitter that takes each signal's air time)
// served on loopback: another page's GET /api/state while a key is sending, at p50, p99 and
// max.
// Goal: under 5 ms.
#include <benchmark/benchmark.h>
#include <linux/lirc.h>
#include <spdlog/sinks/null_sink.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/app_runtime.hpp"
#include "app/gateway/engine_gateway.hpp"
#include "app/key_sender.hpp"
#include "app/scenes/app_scenes.hpp"
#include "bench_dir.hpp"
#include "fakes/standin_lirc_device.hpp"
#include "runtime/emitters/lirc_emitter.hpp"
#include "runtime/engine/clock.hpp"
#include "runtime/os/sqlite_store.hpp"
#include "support/raw_http.hpp"
#include "web/server/web_server.hpp"

namespace tvremote {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr auto kWait = std::chrono::seconds(10);

std::string request(std::uint16_t port, const std::string& method, const std::string& path,
                    const std::string& body = {}) {
  testing_support::RawConnection connection(port);
  connection.send(method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                  "\r\nAuthorization: Bearer " + kToken + "\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  return connection.receive_response(kWait);
}

class SendingApp {
 public:
  SendingApp() {
    auto store = SqliteStore::open(dir_.path() / "store.sqlite3");
    if (!store) throw std::runtime_error(store.error());
    store_ = std::move(store.value());
    runtime_ = std::make_unique<AppRuntime>(AppRuntimeOptions{
        .store = store_.get(),
        .clock = &clock_,
        .scenes = std::move(scenes_.registry),
        .make_emitter =
            [this](Log& log) { return std::make_unique<LircEmitter>("/dev/lirc0", log, device_); },
        .log_sink = std::make_shared<spdlog::sinks::null_sink_mt>(),
        .http = HttpAccess::None});
    gateway_ = std::make_unique<EngineGateway>(
        runtime_->engine(), runtime_->toasts(), runtime_->log(), kMainThreadAnswerTimeout,
        GatewayHooks{.send_key = [this](const SendRequest& send) {
          return send_catalogue_key(*store_, runtime_->signals(), send);
        }});
    auto server = WebServer::start(*gateway_, {"127.0.0.1", 0}, AccessToken(kToken));
    if (!server) throw std::runtime_error(server.error());
    server_ = std::move(server.value());
    loop_ = std::thread([this] {
      runtime_->engine().start(scenes_.first_scene);
      runtime_->engine().run();
      gateway_->finish();
    });
  }
  ~SendingApp() {
    runtime_->engine().stop();
    loop_.join();
    server_.reset();
    gateway_.reset();
    runtime_.reset();
    store_.reset();
  }
  std::uint16_t port() const { return server_->address().port; }

 private:
  BenchDir dir_;
  std::unique_ptr<SqliteStore> store_;
  StandInLircDevice device_{"/dev/lirc0", LIRC_CAN_SEND_PULSE | LIRC_CAN_SET_SEND_CARRIER,
                            AirTime::Real};
  RealClock clock_;
  AppScenes scenes_ = make_app_scenes(SceneValues{});
  std::unique_ptr<AppRuntime> runtime_;
  std::unique_ptr<EngineGateway> gateway_;
  std::unique_ptr<WebServer> server_;
  std::thread loop_;
};

void BM_StateWhileATransmitterSends(benchmark::State& state) {
  SendingApp app;
  std::vector<double> during_ms;
  for (auto _ : state) {
    std::atomic<bool> sending{true};
    std::thread press([&] {
      request(app.port(), "POST", "/api/send", R"({"key":"CMD_TV_POWER_TOGGLE","model":1})");
      sending = false;
    });
    // Lets the key reach the transmitter before the other page looks.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (sending) {
      const auto asked = Clock::now();
      request(app.port(), "GET", "/api/state");
      if (sending) {
        during_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
      }
    }
    press.join();
  }
  if (during_ms.empty()) {
    state.SkipWithError("no state was read while a key was sending");
    return;
  }
  std::sort(during_ms.begin(), during_ms.end());
  state.counters["reads_during_sends"] = static_cast<double>(during_ms.size());
  state.counters["state_p50_ms"] = during_ms[during_ms.size() / 2];
  state.counters["state_p99_ms"] = during_ms[during_ms.size() * 99 / 100];
  state.counters["state_max_ms"] = during_ms.back();
}
BENCHMARK(BM_StateWhileATransmitterSends)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tvremote
