/*
 * Wires one run together and takes it down again. The ad networks and the engine need each other,
 * so the networks are built against host_, the engine then receives pointers to their SDKs, and
 * attaching the engine to host_ closes the loop. Toast and signal changes reach the engine's state
 * version through version_owner_, which is read under version_mutex_ and is null before the engine
 * exists and again during teardown.
 */
#include "app/app_runtime.hpp"

#include <utility>

#include "ads/admob_server.hpp"
#include "app/monitored_emitter.hpp"
#include "ir/pronto.hpp"
#include "runtime/sim/sim_ad_networks.hpp"

namespace tvremote {
namespace {

spdlog::sink_ptr echo_sink(spdlog::sink_ptr sink) {
  return sink ? std::move(sink) : RuntimeLog::stderr_sink();
}

std::unique_ptr<IrEmitter> make_run_emitter(const AppRuntimeOptions& options, Log& log,
                                            SignalMonitor& monitor) {
  // The factory is handed over uncalled here, while the other path calls it at once, or yields no
  // emitter when it is empty.
  if (options.monitoring == SignalMonitoring::Kept) {
    return MonitoredEmitter::wrap(options.make_emitter, log, monitor);
  }
  return options.make_emitter ? options.make_emitter(log) : nullptr;
}

}  // namespace

AppRuntime::AppRuntime(AppRuntimeOptions options)
    : log_(echo_sink(std::move(options.log_sink)), kLogRingCapacity, options.debug_log),
      java_(log_, toasts_, make_run_emitter(options, log_, signals_), pronto_to_signal),
      store_prompts_(
          "store", [this] { host_.screen_changed(); }, [this] { return host_.screen_layers(); }),
      sim_review_(host_, store_prompts_, options.store_sim.review),
      sim_update_(host_, store_prompts_, options.store_sim.update) {
  // The downloaded ids are static and would otherwise carry over from an earlier runtime in the
  // same process.
  AdmobServerAdUnits::begin_run();
  toasts_.set_on_change([this] { bump_version_from_any_thread(); });
  signals_.set_on_record([this](const SignalRecord&) { bump_version_from_any_thread(); });
  if (options.http == HttpAccess::Curl) {
    // Transfers start from app code, so only once the engine below exists.
    http_ = std::make_unique<CurlHttpClient>(
        [this](std::function<void()> task) { engine_->post(std::move(task)); });
  }
  if (options.make_ad_networks) {
    ad_networks_ = options.make_ad_networks(host_);
  } else {
    auto simulated = std::make_unique<SimAdNetworks>(host_, options.sim);
    // Taken before the move below, while the concrete type is still known; board_ stays null with
    // make_ad_networks.
    board_ = &simulated->board();
    ad_networks_ = std::move(simulated);
  }
  engine_ = std::make_unique<RuntimeEngine>(
      EngineServices{.store = options.store,
                     .log = &log_,
                     .http = http_.get(),
                     .java = &java_.bridge(),
                     .json = &json_,
                     .admob = &ad_networks_->admob(),
                     .audience_network = &ad_networks_->audience_network(),
                     .ironsource = &ad_networks_->ironsource(),
                     .review = options.review_service ? options.review_service : &sim_review_,
                     .update = options.update_service ? options.update_service : &sim_update_},
      *options.clock, std::move(options.scenes));
  host_.attach(engine_.get(), &log_);
  version_owner_ = engine_.get();
}

AppRuntime::~AppRuntime() {
  // Completions are posted through engine_, so the transfers must end while it still exists.
  http_.reset();
  {
    // Waits for a bump in progress on another thread; later ones find null and leave the engine
    // alone.
    std::lock_guard lock(version_mutex_);
    version_owner_ = nullptr;
  }
  // Ads that leave the screen as their owners end have no one left to tell, and what the ending
  // components still ask of the simulated services must not reach the engine.
  host_.attach(nullptr);
  engine_.reset();
}

void AppRuntime::bump_version_from_any_thread() {
  std::lock_guard lock(version_mutex_);
  if (version_owner_ != nullptr) version_owner_->state_version().bump();
}

}  // namespace tvremote
