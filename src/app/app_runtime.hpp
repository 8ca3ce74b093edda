#pragma once

#include <spdlog/common.h>

#include <functional>
#include <memory>
#include <mutex>

#include "app/signal_monitor.hpp"
#include "platform/key_value_store.hpp"
#include "runtime/emitters/ir_emitter.hpp"
#include "runtime/engine/ad_networks.hpp"
#include "runtime/engine/clock.hpp"
#include "runtime/engine/overlay_list.hpp"
#include "runtime/engine/runtime_engine.hpp"
#include "runtime/java/java_stand_ins.hpp"
#include "runtime/java/toast_layer.hpp"
#include "runtime/os/curl_http_client.hpp"
#include "runtime/os/nlohmann_json_reader.hpp"
#include "runtime/os/runtime_log.hpp"
#include "runtime/sim/engine_sim_host.hpp"
#include "runtime/sim/sim_overlay_board.hpp"
#include "runtime/sim/sim_settings.hpp"
#include "runtime/sim/sim_store_review.hpp"
#include "runtime/sim/sim_store_settings.hpp"
#include "runtime/sim/sim_store_update.hpp"

namespace tvremote {

// Makes the IR emitter once the log it reports to exists; null or returning null: no emitter.
using EmitterFactory = std::function<std::unique_ptr<IrEmitter>(Log& log)>;
// Makes the run's ad networks, which reach the engine through `host`.
using AdNetworksFactory = std::function<std::unique_ptr<AdNetworks>(SimHost& host)>;

enum class HttpAccess { None, Curl };
// Whether the signals that go to the emitter are kept for the page's IR monitor. A command that
// serves no page leaves them out, and with them the catalogue look-up that names each signal's
// keys (the whole catalogue decoded, a millisecond of a one-press run).
enum class SignalMonitoring { Kept, None };

struct AppRuntimeOptions {
  // Both must outlive the runtime.
  KeyValueStore* store = nullptr;
  Clock* clock = nullptr;
  SceneRegistry scenes;
  EmitterFactory make_emitter;
  // Where log lines are echoed; null: stderr.
  spdlog::sink_ptr log_sink;
  // Whether the log keeps its debug lines (the simulated ad networks' loads among them).
  bool debug_log = false;
  HttpAccess http = HttpAccess::None;
  SignalMonitoring monitoring = SignalMonitoring::Kept;
  // The ad networks: the app's simulated ones with `sim`, unless `make_ad_networks` makes
  // others (a test's scripted fakes).
  SimSettings sim{};
  AdNetworksFactory make_ad_networks = nullptr;
  // The app store's services: the simulated ones, answering as `store_sim` says, unless a
  // test hands its own (which must outlive the runtime).
  StoreSimSettings store_sim{};
  StoreReviewService* review_service = nullptr;
  StoreUpdateService* update_service = nullptr;
};

// The one assembly of the engine runtime that the app, its commands, the tests and the
// benchmarks run on, so that they cannot drift apart: the log, the toast layer (every toast
// change moves the state version), the Java stand-ins with the IR plugin, the HTTP client
// (whose completions are posted to the engine), the JSON reader, the ad networks (whose
// overlays cover the screen) and the engine itself. A runtime is one run: it starts without
// downloaded ad unit ids. The app store's services come in too, their prompts overlays over the
// screen.
//
// Destruction ends the HTTP transfers first, then the engine with every component, then the
// ad networks and the Java side: nothing the engine's components started can reach them once
// they are gone.
class AppRuntime {
 public:
  explicit AppRuntime(AppRuntimeOptions options);
  ~AppRuntime();
  AppRuntime(const AppRuntime&) = delete;
  AppRuntime& operator=(const AppRuntime&) = delete;

  RuntimeEngine& engine() { return *engine_; }
  RuntimeLog& log() { return log_; }
  ToastLayer& toasts() { return toasts_; }
  JavaStandIns& java() { return java_; }
  // Every signal that went to the emitter, and its outcome.
  SignalMonitor& signals() { return signals_; }
  AdNetworks& ad_networks() { return *ad_networks_; }
  // The simulated networks' ads on screen; null when the networks are not the simulated ones.
  SimOverlayBoard* overlay_board() { return board_; }
  // The simulated store services' prompts on screen.
  OverlayList& store_prompts() { return store_prompts_; }

  // Ends every HTTP transfer (no completion is posted afterwards); for a run whose engine has
  // stopped but whose objects are still read.
  void end_transfers() { http_.reset(); }

 private:
  void bump_version_from_any_thread();

  RuntimeLog log_;
  ToastLayer toasts_;
  // Toasts change on the Android UI thread, which may outlive the engine by a toast or two.
  std::mutex version_mutex_;
  RuntimeEngine* version_owner_ = nullptr;
  // Before the Java side, whose emitter reports to it.
  SignalMonitor signals_;
  JavaStandIns java_;
  NlohmannJsonReader json_;
  EngineSimHost host_;
  std::unique_ptr<AdNetworks> ad_networks_;
  SimOverlayBoard* board_ = nullptr;
  OverlayList store_prompts_;
  SimStoreReview sim_review_;
  SimStoreUpdate sim_update_;
  std::unique_ptr<RuntimeEngine> engine_;
  // Declared after the engine so that it goes first: its worker posts to the engine.
  std::unique_ptr<CurlHttpClient> http_;
};

}  // namespace tvremote
