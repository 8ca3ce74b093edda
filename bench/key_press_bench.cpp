// One key press, from the click handler to the IR emitter: haptic setting, vibration, the Java
// plugin call, Pronto parsing, the pulse pattern, the capture text, the interstitial request.
// Goal: under 20 µs of CPU per press.
#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ads/google_admob_ad_my.hpp"
#include "ir/code_list.hpp"
#include "ir/plugin_my_custom.hpp"
#include "runtime/capture_emitter.hpp"
#include "runtime/java_stand_ins.hpp"
#include "runtime/memory_store.hpp"
#include "runtime/runtime_engine.hpp"
#include "runtime/runtime_log.hpp"
#include "runtime/sqlite_store.hpp"
#include "runtime/toast_layer.hpp"
#include "runtime/virtual_time.hpp"

namespace tvremote {
namespace {

void build_remote(SceneObject& root) {
  SceneObject& services = root.add_child("services");
  services.add_component<GoogleAdmobAdMy>();
  services.add_component<PluginMyCustom>();
  root.add_child("volumeUp", ObjectKind::Button).button()->add_click_listener([] {
    PluginMyCustom::Instance->sendTheIrCode(std::string(CodeList::CMD_TV_VOLUME_UP[1]), true);
  });
}

// Presses the volume-up key once per iteration, reading `store` and sending to `emitter`;
// `after_press` keeps the emitter's output from growing without bound.
template <class AfterPress>
void press_volume_up(benchmark::State& state, KeyValueStore& store, Log& log,
                     std::unique_ptr<IrEmitter> emitter, AfterPress after_press) {
  ToastLayer toasts;
  JavaStandIns java(log, toasts, std::move(emitter));
  VirtualClock clock;
  RuntimeEngine engine(
      EngineServices{.store = &store, .log = &log, .http = nullptr, .java = &java.bridge()}, clock,
      SceneRegistry{{"remote", build_remote}});
  engine.start("remote");
  run_frame_after(engine, clock, kFrameSeconds);
  SceneObject& key = *engine.find_object("volumeUp");

  for (auto _ : state) {
    engine.click(key);
    after_press();
  }
  if (GoogleAdmobAdMy::Instance->request_count() !=
      static_cast<std::uint64_t>(state.iterations())) {
    state.SkipWithError("a press did not reach the ad request");
  }
}

void BM_KeyPressToCaptureEmitter(benchmark::State& state) {
  RuntimeLog log(std::make_shared<spdlog::sinks::null_sink_mt>());
  std::ostringstream capture;
  MemoryStore store;
  press_volume_up(state, store, log, std::make_unique<CaptureEmitter>(capture, log), [&capture] {
    if (capture.tellp() > (1 << 20)) capture.str({});
  });
  if (capture.fail()) state.SkipWithError("the capture stream failed");
}
BENCHMARK(BM_KeyPressToCaptureEmitter);

// A fresh directory on the real file system (TMPDIR, else /tmp), removed after.
class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/tvremote-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;
  ~BenchDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// What a user runs with `--ir capture:FILE`: the SQLite store and a capture file on disk. The
// file is emptied in place now and then, as a log rotation by truncation would.
void BM_KeyPressSqliteStoreToCaptureFile(benchmark::State& state) {
  const BenchDir dir;
  RuntimeLog log(std::make_shared<spdlog::sinks::null_sink_mt>());
  auto store = SqliteStore::open(dir.path() / "store.sqlite3");
  if (!store) throw std::runtime_error(store.error());
  const std::filesystem::path capture = dir.path() / "ir.txt";
  int presses = 0;
  press_volume_up(state, **store, log, std::make_unique<CaptureEmitter>(capture, log),
                  [&capture, &presses] {
                    if (++presses % 1024 == 0) std::filesystem::resize_file(capture, 0);
                  });
}
BENCHMARK(BM_KeyPressSqliteStoreToCaptureFile);

}  // namespace
}  // namespace tvremote
