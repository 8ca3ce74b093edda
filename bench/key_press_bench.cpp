// One key press, from the click handler to the IR emitter: haptic setting, vibration, the Java
// plugin call, Pronto parsing, the pulse pattern, the capture text, the interstitial request.
// Goal: under 20 µs of CPU per press.
#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>

#include <sstream>
#include <string>

#include "ads/google_admob_ad_my.hpp"
#include "ir/code_list.hpp"
#include "ir/plugin_my_custom.hpp"
#include "runtime/capture_emitter.hpp"
#include "runtime/java_stand_ins.hpp"
#include "runtime/memory_store.hpp"
#include "runtime/runtime_engine.hpp"
#include "runtime/runtime_log.hpp"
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

void BM_KeyPressToCaptureEmitter(benchmark::State& state) {
  RuntimeLog log(std::make_shared<spdlog::sinks::null_sink_mt>());
  ToastLayer toasts;
  std::ostringstream capture;
  JavaStandIns java(log, toasts, std::make_unique<CaptureEmitter>(capture, log));
  MemoryStore store;
  VirtualClock clock;
  RuntimeEngine engine(
      EngineServices{.store = &store, .log = &log, .http = nullptr, .java = &java.bridge()}, clock,
      SceneRegistry{{"remote", build_remote}});
  engine.start("remote");
  run_frame_after(engine, clock, kFrameSeconds);
  SceneObject& key = *engine.find_object("volumeUp");

  for (auto _ : state) {
    engine.click(key);
    if (capture.tellp() > (1 << 20)) capture.str({});
  }
  if (capture.fail()) state.SkipWithError("the capture stream failed");
  if (GoogleAdmobAdMy::Instance->request_count() !=
      static_cast<std::uint64_t>(state.iterations())) {
    state.SkipWithError("a press did not reach the ad request");
  }
}
BENCHMARK(BM_KeyPressToCaptureEmitter);

}  // namespace
}  // namespace tvremote
