// One key press of the remote's main screen, from the click handler to the IR emitter: the
// model and haptic settings, vibration, the Java plugin call, Pronto parsing, the pulse pattern,
// the capture text or the transmitter's system calls, and the interstitial request that falls
// through the three networks, reloading each. Goal: under 20 µs of CPU per press.
//
// The simulated networks never fill, so every press takes the whole fall-through, and time
// moves on between presses (outside the measurement), so that their loads end as they would
// for a person pressing keys: the ads replaced by the reloads settle and are let go.
#include <benchmark/benchmark.h>
#include <linux/lirc.h>
#include <spdlog/sinks/null_sink.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ads/google_admob_ad_my.hpp"
#include "app/app_runtime.hpp"
#include "app/gateway/snapshot_builder.hpp"
#include "app/scenes/scene_builders.hpp"
#include "bench_dir.hpp"
#include "fakes/memory_store.hpp"
#include "fakes/standin_lirc_device.hpp"
#include "fakes/virtual_time.hpp"
#include "platform/singleton.hpp"
#include "runtime/emitters/capture_emitter.hpp"
#include "runtime/emitters/lirc_emitter.hpp"
#include "runtime/os/sqlite_store.hpp"
#include "runtime/sim/sim_settings.hpp"
#include "web/snapshot_feed.hpp"

namespace tvremote {
namespace {

// The first scene's long-lived objects, as the app has them, under the main screen.
void build_remote(SceneObject& root) {
  add_long_lived_objects(root, AdComponentValues{});
  build_main_scene(root);
}

SimSettings networks_without_fill() {
  SimSettings sim;
  sim.seed = 1;
  for (const SimNetwork network : kSimNetworks) {
    for (const SimFormat format : kSimFormats) sim.at(network, format).fill = 0;
  }
  return sim;
}

// Presses between two moves of the clock, and how far it moves: further than a load takes.
constexpr int kPressesBetweenMoves = 16;
constexpr double kMoveSeconds = 1.0;

// Presses the volume-up key once per iteration, reading `store` and sending to the emitter that
// `make_emitter` makes; `after_press` keeps the emitter's output from growing without bound.
// `started` sees the runtime once the scene is up, before the first press.
template <class AfterPress, class Started = void (*)(AppRuntime&)>
void press_volume_up(
    benchmark::State& state, KeyValueStore& store, EmitterFactory make_emitter,
    AfterPress after_press, Started started = [](AppRuntime&) {}) {
  VirtualClock clock;
  AppRuntime runtime(AppRuntimeOptions{.store = &store,
                                       .clock = &clock,
                                       .scenes = SceneRegistry{{"remote", build_remote}},
                                       .make_emitter = std::move(make_emitter),
                                       .log_sink = std::make_shared<spdlog::sinks::null_sink_mt>(),
                                       .http = HttpAccess::None,
                                       .sim = networks_without_fill()});
  RuntimeEngine& engine = runtime.engine();
  engine.start("remote");
  run_frame_after(engine, clock, kFrameSeconds);
  // The unlock popup lies over the keys until its close button shows and is tapped.
  fast_forward(engine, clock, kMoveSeconds * 3);
  if (engine.click(*engine.find_object("closeUnlockPopUpBtn")) != ClickResult::Clicked) {
    state.SkipWithError("the unlock popup did not close");
    return;
  }
  SceneObject& key = *engine.find_object("volume_up");
  started(runtime);

  int presses = 0;
  for (auto _ : state) {
    engine.click(key);
    after_press();
    if (++presses % kPressesBetweenMoves == 0) {
      state.PauseTiming();
      fast_forward(engine, clock, kMoveSeconds);
      state.ResumeTiming();
    }
  }
  if (checked_instance<GoogleAdmobAdMy>().request_count() !=
      static_cast<std::uint64_t>(state.iterations())) {
    state.SkipWithError("a press did not reach the ad request");
  }
}

void BM_KeyPressToCaptureEmitter(benchmark::State& state) {
  std::ostringstream capture;
  MemoryStore store;
  press_volume_up(
      state, store, [&capture](Log& log) { return std::make_unique<CaptureEmitter>(capture, log); },
      [&capture] {
        if (capture.tellp() > (1 << 20)) capture.str({});
      });
  if (capture.fail()) state.SkipWithError("the capture stream failed");
}
BENCHMARK(BM_KeyPressToCaptureEmitter);

// The same press as the served app handles a tap: the snapshot after it is built and published
// to a feed, which makes the change event that every page's stream sends.
void BM_KeyPressPublished(benchmark::State& state) {
  std::ostringstream capture;
  MemoryStore store;
  SnapshotFeed feed;
  RuntimeEngine* engine = nullptr;
  const ToastLayer* toasts = nullptr;
  press_volume_up(
      state, store, [&capture](Log& log) { return std::make_unique<CaptureEmitter>(capture, log); },
      [&] {
        feed.publish(build_snapshot(*engine, *toasts));
        if (capture.tellp() > (1 << 20)) capture.str({});
      },
      [&](AppRuntime& runtime) {
        engine = &runtime.engine();
        toasts = &runtime.toasts();
        feed.publish(build_snapshot(*engine, *toasts));
      });
  if (feed.latest() == nullptr || feed.latest()->change_event().empty()) {
    state.SkipWithError("no change event was made");
  }
}
BENCHMARK(BM_KeyPressPublished);

// What a user runs with `--ir capture:FILE`: the SQLite store and a capture file on disk. The
// file is emptied in place now and then, as a log rotation by truncation would.
void BM_KeyPressSqliteStoreToCaptureFile(benchmark::State& state) {
  const BenchDir dir;
  auto store = SqliteStore::open(dir.path() / "store.sqlite3");
  if (!store) throw std::runtime_error(store.error());
  const std::filesystem::path capture = dir.path() / "ir.txt";
  int presses = 0;
  press_volume_up(
      state, **store,
      [&capture](Log& log) { return std::make_unique<CaptureEmitter>(capture, log); },
      [&capture, &presses] {
        if (++presses % 1024 == 0) std::filesystem::resize_file(capture, 0);
      });
}
BENCHMARK(BM_KeyPressSqliteStoreToCaptureFile);

// The same press to a transmitter: the SQLite store and the lirc emitter's system calls on a
// stand-in device that takes each signal at once, so the figure is the app's own CPU, not the
// signal's air time.
void BM_KeyPressSqliteStoreToLircDevice(benchmark::State& state) {
  const BenchDir dir;
  auto store = SqliteStore::open(dir.path() / "store.sqlite3");
  if (!store) throw std::runtime_error(store.error());
  StandInLircDevice device("/dev/lirc0", LIRC_CAN_SEND_PULSE | LIRC_CAN_SET_SEND_CARRIER);
  press_volume_up(
      state, **store,
      [&device](Log& log) { return std::make_unique<LircEmitter>("/dev/lirc0", log, device); },
      [] {});
  if (device.transmissions().size() != static_cast<std::size_t>(state.iterations())) {
    state.SkipWithError("a press did not reach the transmitter");
  }
}
BENCHMARK(BM_KeyPressSqliteStoreToLircDevice);

}  // namespace
}  // namespace tvremote
