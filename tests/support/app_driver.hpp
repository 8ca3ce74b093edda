#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/google_admob_ad_my.hpp"
#include "app/app_runtime.hpp"
#include "app/scenes/scene_values.hpp"
#include "fakes/fake_ad_networks.hpp"
#include "fakes/memory_store.hpp"
#include "fakes/scripted_store.hpp"
#include "fakes/virtual_clock.hpp"
#include "gateway/app_gateway.hpp"
#include "platform/ir_signal.hpp"
#include "runtime/emitters/ir_emitter.hpp"

namespace tvremote::testing_support {

// What the recording emitter answers the plugin for every signal.
enum class EmitterAnswer { Sent, Failed };

// An IR emitter that keeps every signal it is handed. Main thread only, like the plugin.
class RecordingEmitter final : public IrEmitter {
 public:
  RecordingEmitter(std::vector<IrSignal>& signals, EmitterAnswer answer)
      : signals_(signals), answer_(answer) {}
  Expected<bool> send(const IrSignal& signal) override;
  std::string description() const override { return "recording"; }

 private:
  std::vector<IrSignal>& signals_;
  EmitterAnswer answer_;
};

// Which ad networks the app runs on.
enum class DriverAds {
  // Scripted fakes: nothing loads unless the test says so (see ads()).
  Scripted,
  // The app's own simulated networks, with AppDriverOptions::sim.
  Simulated,
};

struct AppDriverOptions {
  SceneValues values{};
  // The store to run on, which must outlive the driver (a SqliteStore file to simulate a
  // restart); null: a fresh MemoryStore of the driver's own.
  KeyValueStore* store = nullptr;
  EmitterAnswer emitter = EmitterAnswer::Sent;
  DriverAds ads = DriverAds::Scripted;
  SimSettings sim{};
  // Curl for a test that downloads from its own local server.
  HttpAccess http = HttpAccess::None;
  // The store services: the driver's scripted ones, which answer only when a test tells them,
  // unless this is set: then the app's simulated ones, answering as it says.
  std::optional<StoreSimSettings> simulated_store{};
  // Scenes to run instead of the app's; the run starts with `first_scene`.
  SceneRegistry scenes{};
  std::string first_scene{};
};

// Runs the real app (its scenes, the Java stand-ins with the IR plugin, the ad manager) on a
// virtual clock, one frame at a time, and reads back what a person would see and what left the
// app: stored values, IR signals, ad requests and SDK calls, toasts, log lines, vibrations,
// quitting, store prompts and URLs opened. Its ad networks are scripted fakes unless the options
// ask for the simulated ones, so no ad covers the screen by itself; its device has an internet
// connection until told otherwise.
//
// Lookups by name fail with an exception naming the object, so a misspelt name fails the test
// at the line that made it. One driver at a time: the app's `Instance` fields are process-wide,
// so a second live driver would drive the first one's singletons; its constructor refuses.
class AppDriver {
 public:
  explicit AppDriver(AppDriverOptions options = {});
  ~AppDriver();
  AppDriver(const AppDriver&) = delete;
  AppDriver& operator=(const AppDriver&) = delete;

  // Builds the first scene (the loading screen) and runs its creation and start steps.
  void start();
  // Moves the clock by `seconds` and runs one frame. A scene loaded in that frame has run its
  // start steps by the end of it: what the driver reads then is what the new screen shows, and
  // a tap finds its buttons bound.
  void frame(double seconds = kFrameSeconds);
  // Runs frames of 1/60 s (the last one shorter when needed) until `seconds` have passed.
  void advance(double seconds);
  // The machine sleeps for `seconds` (frame time stands still), then one frame runs.
  void sleep_machine(double seconds);
  // Runs frames until `scene` is current; fails after `limit` seconds of frame time.
  ::testing::AssertionResult wait_for_scene(std::string_view scene, double limit = 5.0);
  // Runs frames without moving the clock until `done` holds, for work that another thread
  // posts (an HTTP transfer); fails, naming `what`, after a watchdog of real time.
  ::testing::AssertionResult run_until(const std::function<bool()>& done, std::string_view what);

  // Taps the named object of the current scene (or a kept one), then runs a frame so that
  // what the tap set off, a scene load among it, has happened.
  ClickResult click(std::string_view name);
  // The back key goes down; one frame runs, in which the screens see it.
  void press_back();
  // A catalogue key sent as POST /api/send sends it: posted to the main thread, which runs it
  // in the next frame, whatever the scene.
  SendReply send_key(const SendRequest& request);
  // The app goes to the background (true) or comes back (false); one frame runs, in which the
  // components hear of it.
  void set_paused(bool paused);
  // What the device answers when asked whether the internet is reachable, from now on.
  void set_internet_reachable(bool reachable);

  // What the screen shows.
  const std::string& scene() const;
  SceneObject& object(std::string_view name);
  bool shown(std::string_view name) { return object(name).shown(); }
  bool visible(std::string_view name) { return object(name).visible(); }
  const std::string& text(std::string_view name);
  bool highlighted(std::string_view name);
  float slider_value(std::string_view name);

  // What left the app, since start.
  KeyValueStore& store() { return *store_; }
  const std::vector<IrSignal>& sent_signals() const { return signals_; }
  // Every ad request since start, oldest first (the ad manager keeps the latest 64).
  std::vector<AdRequest> ad_requests() const;
  std::uint64_t ad_request_count() const;
  // The texts of the latest toasts (the toast layer keeps 32), oldest first, once the UI thread
  // has shown every toast asked for (a watchdog fails the test if it never does).
  std::vector<std::string> toasts();
  std::uint64_t vibrations() const { return runtime_->engine().vibration_count(); }
  bool quit_requested() const { return runtime_->engine().quit_requested(); }

  // Since the previous take (or start): what a single action caused.
  std::vector<IrSignal> take_sent_signals();
  std::vector<AdRequest> take_ad_requests();
  std::vector<std::string> take_toasts();
  std::uint64_t take_vibrations();

  RuntimeEngine& engine() { return runtime_->engine(); }
  RuntimeLog& log() { return runtime_->log(); }
  // The log's texts so far, oldest first, each as "info: …" or "error: …".
  std::vector<std::string> log_lines();
  // The log lines since the previous take (or the start).
  std::vector<std::string> take_log_lines();
  // The scripted ad networks; only with DriverAds::Scripted.
  FakeAdNetworks& ads();
  // The simulated networks' ads on screen; only with DriverAds::Simulated.
  SimOverlayBoard& overlays();

  // The scripted store services (unused when the options ask for the simulated ones).
  ScriptedReviewService& review_service() { return review_; }
  ScriptedUpdateService& update_service() { return update_; }
  // The simulated store services' prompts on screen, and the URLs waiting for a page.
  OverlayList& store_prompts() { return runtime_->store_prompts(); }
  OverlayList& url_requests() { return engine().runtime_device().url_requests(); }

 private:
  std::vector<ShownToast> shown_toasts();

  static inline bool alive_ = false;
  struct AliveMark {
    AliveMark();
    ~AliveMark() { alive_ = false; }
  };

  AliveMark alive_mark_;
  MemoryStore own_store_;
  KeyValueStore* store_;
  std::vector<IrSignal> signals_;
  ScriptedReviewService review_;
  ScriptedUpdateService update_;
  VirtualClock clock_;
  FakeAdNetworks* fake_ads_ = nullptr;  // owned by the runtime
  std::unique_ptr<AppRuntime> runtime_;
  std::string first_scene_;

  std::size_t signals_taken_ = 0;
  std::uint64_t ad_requests_taken_ = 0;
  std::uint64_t last_toast_taken_ = 0;
  std::uint64_t vibrations_taken_ = 0;
  std::size_t log_lines_taken_ = 0;
};

}  // namespace tvremote::testing_support
