/*
 * Builds an app runtime around recorded or scripted collaborators and steps it frame by frame on a
 * virtual clock. Construction wires the runtime and start() enters the first scene. After that,
 * each action acts on the engine and then runs a frame, so its effects are there to read when it
 * returns. The readers either look at the current scene by object name or report what the app
 * emitted. The take_ readers share that output with the plain ones and keep only a marker of how
 * far they have read, so taking removes nothing from the full record.
 */
#include "support/app_driver.hpp"

#include <spdlog/sinks/null_sink.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include "app/key_sender.hpp"
#include "app/scenes/app_scenes.hpp"
#include "fakes/virtual_time.hpp"
#include "platform/singleton.hpp"

namespace tvremote::testing_support {

namespace {

using namespace std::chrono_literals;

// Longest wait for the Android UI thread to show the toasts asked for.
constexpr auto kToastWatchdog = 10s;
// Longest wait for work that another thread posts to the engine.
constexpr auto kPostedWorkWatchdog = 10s;

// Copies what was added after position `taken` and moves the marker to the end. With five elements
// and `taken` at 3 it returns those at 3 and 4 and leaves 5. The list may only grow between calls,
// since a shorter one would put the start past its end.
template <class T>
std::vector<T> tail_since(const std::vector<T>& all, std::size_t& taken) {
  std::vector<T> fresh(all.begin() + static_cast<std::ptrdiff_t>(taken), all.end());
  taken = all.size();
  return fresh;
}

const GoogleAdmobAdMy& ad_manager() {
  return checked_instance<GoogleAdmobAdMy>();
}

}  // namespace

Expected<void> RecordingEmitter::send(const IrSignal& signal) {
  // Recorded before the answer is chosen, so a refused signal is in the list as well.
  signals_.push_back(signal);
  if (answer_ != EmitterAnswer::Sent) return Error{"the recording emitter refuses the signal"};
  return {};
}

// The mark is the driver's first member, so a second driver throws here before its store, clock or
// runtime exists. A mark whose constructor threw is never destroyed, which leaves the flag set for
// the driver still running.
AppDriver::AliveMark::AliveMark() {
  if (alive_) {
    throw std::logic_error(
        "another AppDriver is alive; the app's singletons are process-wide, so end it first");
  }
  alive_ = true;
}

AppDriver::AppDriver(AppDriverOptions options)
    : store_(options.store != nullptr ? options.store : &own_store_) {
  AppScenes scenes = make_app_scenes(options.values);
  // The runtime owns the fakes, while the driver keeps a plain pointer for ads(). With simulated
  // networks this factory is not passed on, the pointer stays null and ads() throws.
  AdNetworksFactory scripted = [this](SimHost& host) {
    auto fakes = std::make_unique<FakeAdNetworks>(host);
    fake_ads_ = fakes.get();
    return fakes;
  };
  // Registry and first scene are replaced together, so a caller giving its own scenes has to name
  // the starting one too.
  if (!options.scenes.empty()) {
    scenes.registry = std::move(options.scenes);
    scenes.first_scene = std::move(options.first_scene);
  }
  const bool simulated = options.simulated_store.has_value();
  runtime_ = std::make_unique<AppRuntime>(AppRuntimeOptions{
      .store = store_,
      .clock = &clock_,
      .scenes = std::move(scenes.registry),
      .make_emitter = [this, answer = options.emitter](
                          Log&) { return std::make_unique<RecordingEmitter>(signals_, answer); },
      .log_sink = std::make_shared<spdlog::sinks::null_sink_mt>(),
      .http = options.http,
      .sim = options.sim,
      .make_ad_networks = options.ads == DriverAds::Scripted ? scripted : nullptr,
      .store_sim = options.simulated_store.value_or(StoreSimSettings{}),
      .review_service = simulated ? nullptr : &review_,
      .update_service = simulated ? nullptr : &update_});
  first_scene_ = std::move(scenes.first_scene);
  set_internet_reachable(true);
}

void AppDriver::set_internet_reachable(bool reachable) {
  // The flag is captured by value, so the answer stays fixed until another call installs a new
  // probe.
  engine().runtime_device().set_reachability_probe([reachable] { return reachable; });
}

AppDriver::~AppDriver() {
  // The components go first: their destructors release every `Instance`.
  runtime_.reset();
}

void AppDriver::start() {
  engine().start(first_scene_);
}

void AppDriver::frame(double seconds) {
  run_frame_after(engine(), clock_, seconds);
}

void AppDriver::advance(double seconds) {
  fast_forward(engine(), clock_, seconds);
}

void AppDriver::sleep_machine(double seconds) {
  clock_.sleep(seconds);
  frame(0);
}

::testing::AssertionResult AppDriver::wait_for_scene(std::string_view scene, double limit) {
  const double deadline = engine().time() + limit;
  while (engine().scene_name() != scene) {
    // Checked after the scene name, so a scene that arrives in the last permitted frame still
    // counts as success.
    if (engine().time() >= deadline) {
      return ::testing::AssertionFailure()
             << "still on \"" << engine().scene_name() << "\" after " << limit
             << " s of frame time, waiting for \"" << scene << "\"";
    }
    frame();
  }
  return ::testing::AssertionSuccess();
}

ClickResult AppDriver::click(std::string_view name) {
  // The result is taken before the frame runs, so it describes the tap itself and not what
  // followed from it.
  const ClickResult result = engine().click(object(name));
  frame();
  return result;
}

void AppDriver::press_back() {
  engine().press_back();
  frame();
}

SendReply AppDriver::send_key(const SendRequest& request) {
  std::optional<SendReply> reply;
  // The task refers to `request` and `reply` on this call's stack, so it has to run inside the
  // frame() below. A reply that is still empty afterwards shows that it did not.
  engine().post(
      [this, &request, &reply] { reply = send_request(*store_, runtime_->signals(), request); });
  frame();
  if (!reply) throw std::logic_error("the posted send did not run in the next frame");
  return *reply;
}

void AppDriver::set_paused(bool paused) {
  engine().set_paused(paused);
  frame();
}

::testing::AssertionResult AppDriver::run_until(const std::function<bool()>& done,
                                                std::string_view what) {
  // Real time is needed here: the frames below last zero seconds, so a deadline on the virtual
  // clock would never come.
  const auto give_up = std::chrono::steady_clock::now() + kPostedWorkWatchdog;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) {
      return ::testing::AssertionFailure()
             << "no " << what << " within " << kPostedWorkWatchdog.count() << " s";
    }
    std::this_thread::yield();
    frame(0.0);
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::string> AppDriver::log_lines() {
  std::vector<std::string> lines;
  for (const LogLine& line : log().lines_since(0)) {
    // Every level other than Error gets the "info: " prefix.
    lines.push_back((line.level == LogLevel::Error ? "error: " : "info: ") + line.text);
  }
  return lines;
}

std::vector<std::string> AppDriver::take_log_lines() {
  // The marker is a position in the complete list, which is why the lines are rebuilt from the
  // start on each take.
  return tail_since(log_lines(), log_lines_taken_);
}

FakeAdNetworks& AppDriver::ads() {
  if (fake_ads_ == nullptr) throw std::logic_error("this driver runs the simulated ad networks");
  return *fake_ads_;
}

SimOverlayBoard& AppDriver::overlays() {
  SimOverlayBoard* board = runtime_->overlay_board();
  if (board == nullptr) throw std::logic_error("this driver runs the scripted ad networks");
  return *board;
}

const std::string& AppDriver::scene() const {
  return runtime_->engine().scene_name();
}

SceneObject& AppDriver::object(std::string_view name) {
  if (SceneObject* found = engine().find_object(name)) return *found;
  throw std::out_of_range("no object named \"" + std::string(name) + "\" in scene \"" +
                          engine().scene_name() + "\"");
}

const std::string& AppDriver::text(std::string_view name) {
  TextLabel* label = object(name).label();
  if (label == nullptr) throw std::invalid_argument("\"" + std::string(name) + "\" is no label");
  return label->text();
}

bool AppDriver::highlighted(std::string_view name) {
  OutlineHighlight* highlight = object(name).highlight();
  if (highlight == nullptr) {
    throw std::invalid_argument("\"" + std::string(name) + "\" has no outline highlight");
  }
  return highlight->enabled();
}

float AppDriver::slider_value(std::string_view name) {
  Slider* slider = object(name).slider();
  if (slider == nullptr) throw std::invalid_argument("\"" + std::string(name) + "\" is no slider");
  return slider->value();
}

std::vector<AdRequest> AppDriver::ad_requests() const {
  const auto& kept = ad_manager().requests();
  // A total above the number kept means the oldest requests are gone, so this throws rather than
  // pass off a partial list as complete.
  if (ad_manager().request_count() > kept.size()) {
    throw std::logic_error("more ad requests than the ad manager keeps; use take_ad_requests()");
  }
  return {kept.begin(), kept.end()};
}

std::uint64_t AppDriver::ad_request_count() const {
  return ad_manager().request_count();
}

std::vector<std::string> AppDriver::toasts() {
  std::vector<std::string> texts;
  for (const ShownToast& toast : shown_toasts()) texts.push_back(toast.text);
  return texts;
}

std::vector<ShownToast> AppDriver::shown_toasts() {
  if (!runtime_->java().ui_thread().wait_idle(kToastWatchdog)) {
    // A non-fatal failure: the test is marked failed, but the caller still gets the toasts shown
    // so far.
    ADD_FAILURE() << "the Android UI thread did not get through its toasts in time";
  }
  return runtime_->toasts().recent();
}

std::vector<IrSignal> AppDriver::take_sent_signals() {
  return tail_since(signals_, signals_taken_);
}

std::vector<AdRequest> AppDriver::take_ad_requests() {
  const GoogleAdmobAdMy& manager = ad_manager();
  // The new requests are counted from the running total, because positions in the kept list shift
  // once old entries drop out. With a total of 70 and 67 already taken, the last three kept are
  // returned.
  const std::uint64_t fresh = manager.request_count() - ad_requests_taken_;
  // Moved before the check below, so after a throw the next take starts from here instead of
  // failing again over the same requests.
  ad_requests_taken_ = manager.request_count();
  const auto& kept = manager.requests();
  if (fresh > kept.size()) {
    throw std::logic_error("more ad requests since the last take than the ad manager keeps");
  }
  return {kept.end() - static_cast<std::ptrdiff_t>(fresh), kept.end()};
}

std::vector<std::string> AppDriver::take_toasts() {
  std::vector<std::string> texts;
  for (const ShownToast& toast : shown_toasts()) {
    // Ids are compared, not positions, as the list holds just the latest toasts. With 5 as the
    // last id taken and 4 to 7 listed, 6 and 7 are returned and 7 is remembered. This relies on
    // ids rising through the list and starting above 0.
    if (toast.id <= last_toast_taken_) continue;
    texts.push_back(toast.text);
    last_toast_taken_ = toast.id;
  }
  return texts;
}

std::uint64_t AppDriver::take_vibrations() {
  // The engine's counter is never reset; the difference from the last reading gives the new
  // vibrations.
  const std::uint64_t fresh = vibrations() - vibrations_taken_;
  vibrations_taken_ = vibrations();
  return fresh;
}

}  // namespace tvremote::testing_support
