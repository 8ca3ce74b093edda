#include "app/app_runtime.hpp"

#include <utility>

#include "ir/pronto.hpp"

namespace tvremote {
namespace {

spdlog::sink_ptr echo_sink(spdlog::sink_ptr sink) {
  return sink ? std::move(sink) : RuntimeLog::stderr_sink();
}

std::unique_ptr<IrEmitter> emitter_from(const EmitterFactory& make, Log& log) {
  return make ? make(log) : nullptr;
}

}  // namespace

AppRuntime::AppRuntime(AppRuntimeOptions options)
    : log_(echo_sink(std::move(options.log_sink))),
      java_(log_, toasts_, emitter_from(options.make_emitter, log_), pronto_to_signal),
      store_prompts_("store", [this] { host_.screen_changed(); }),
      sim_review_(host_, store_prompts_, options.store_sim.review),
      sim_update_(host_, store_prompts_, options.store_sim.update) {
  toasts_.set_on_change([this] { bump_version_for_toasts(); });
  if (options.http == HttpAccess::Curl) {
    // Transfers start from app code, so only once the engine below exists.
    http_ = std::make_unique<CurlHttpClient>(
        [this](std::function<void()> task) { engine_->post(std::move(task)); });
  }
  engine_ = std::make_unique<RuntimeEngine>(
      EngineServices{.store = options.store,
                     .log = &log_,
                     .http = http_.get(),
                     .java = &java_.bridge(),
                     .review = options.review_service ? options.review_service : &sim_review_,
                     .update = options.update_service ? options.update_service : &sim_update_},
      *options.clock, std::move(options.scenes));
  host_.attach(engine_.get());
  version_owner_ = engine_.get();
}

AppRuntime::~AppRuntime() {
  http_.reset();
  {
    std::lock_guard lock(version_mutex_);
    version_owner_ = nullptr;
  }
  // What the ending components still ask of the simulated services must not reach the engine.
  host_.attach(nullptr);
  engine_.reset();
}

void AppRuntime::bump_version_for_toasts() {
  std::lock_guard lock(version_mutex_);
  if (version_owner_ != nullptr) version_owner_->state_version().bump();
}

}  // namespace tvremote
