// One key press, from the click handler to the IR emitter: haptic setting, vibration, the Java
// plugin call, Pronto parsing, the pulse pattern, the capture text, the interstitial request.
// Goal: under 20 µs of CPU per press.
#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>

#include <sstream>
#include <string>

#include "ads/google_admob_ad_my.hpp"
#include "app/app_runtime.hpp"
#include "fakes/memory_store.hpp"
#include "fakes/virtual_time.hpp"
#include "ir/code_list.hpp"
#include "ir/plugin_my_custom.hpp"
#include "platform/singleton.hpp"
#include "runtime/capture_emitter.hpp"

namespace tvremote {
namespace {

void build_remote(SceneObject& root) {
  SceneObject& services = root.add_child("services");
  services.add_component<GoogleAdmobAdMy>();
  services.add_component<PluginMyCustom>();
  root.add_child("volumeUp", ObjectKind::Button).button()->add_click_listener([] {
    checked_instance<PluginMyCustom>().sendTheIrCode(std::string(CodeList::CMD_TV_VOLUME_UP[1]),
                                                     true);
  });
}

void BM_KeyPressToCaptureEmitter(benchmark::State& state) {
  std::ostringstream capture;
  MemoryStore store;
  VirtualClock clock;
  AppRuntime runtime(AppRuntimeOptions{
      .store = &store,
      .clock = &clock,
      .scenes = SceneRegistry{{"remote", build_remote}},
      .make_emitter =
          [&capture](Log& log) { return std::make_unique<CaptureEmitter>(capture, log); },
      .log_sink = std::make_shared<spdlog::sinks::null_sink_mt>(),
      .http = HttpAccess::None});
  RuntimeEngine& engine = runtime.engine();
  engine.start("remote");
  run_frame_after(engine, clock, kFrameSeconds);
  SceneObject& key = *engine.find_object("volumeUp");

  for (auto _ : state) {
    engine.click(key);
    if (capture.tellp() > (1 << 20)) capture.str({});
  }
  if (capture.fail()) state.SkipWithError("the capture stream failed");
  if (checked_instance<GoogleAdmobAdMy>().request_count() !=
      static_cast<std::uint64_t>(state.iterations())) {
    state.SkipWithError("a press did not reach the ad request");
  }
}
BENCHMARK(BM_KeyPressToCaptureEmitter);

}  // namespace
}  // namespace tvremote
