#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine.hpp"
#include "platform/sdk_services.hpp"
#include "runtime/engine/clock.hpp"
#include "runtime/engine/failure_log.hpp"
#include "runtime/engine/main_queue.hpp"
#include "runtime/engine/routine_table.hpp"
#include "runtime/engine/runtime_device.hpp"
#include "runtime/engine/scene_tree.hpp"
#include "runtime/engine/screen_layers.hpp"
#include "runtime/engine/state_version.hpp"
#include "runtime/engine/tap_reach.hpp"
#include "runtime/engine/timer_queue.hpp"
#include "runtime/engine/widgets_impl.hpp"

namespace tvremote {

// Fills a freshly made scene: adds children and components to the scene's root object. It runs
// before any creation step of the scene, so it can wire a controller's fields to objects first.
using SceneBuilder = std::function<void(SceneObject& root)>;
using SceneRegistry = std::map<std::string, SceneBuilder, std::less<>>;

// What the engine hands out through Engine::store() and the like. Any may be null: its accessor
// then throws std::logic_error naming the missing service. The engine does not own them; they
// must outlive it.
struct EngineServices {
  KeyValueStore* store = nullptr;
  Log* log = nullptr;
  HttpClient* http = nullptr;
  JavaBridge* java = nullptr;
  JsonReader* json = nullptr;
  AdmobSdk* admob = nullptr;
  AudienceNetworkSdk* audience_network = nullptr;
  IronSourceSdk* ironsource = nullptr;
  StoreReviewService* review = nullptr;
  StoreUpdateService* update = nullptr;
};

// The at most 60 frames a second of the real loop.
inline constexpr double kFrameSeconds = 1.0 / 60.0;

// The engine that runs the app: scenes, the main loop, routines and timed calls, input.
//
// Threads: everything is main-thread only (the thread that calls start() and runs frames),
// except post(), press_back(), set_paused(), stop(), state_version() and the clock.
//
// Failures: an exception escaping a step, click listener, routine, timed call, posted task or
// scene builder is caught, logged at error level with its message (to stderr when no Log was
// configured), and the run goes on. A scene whose builder failed is dropped whole, objects it
// kept included, before any of its components is created: the scene is then empty.
//
// Lifetime: destroying the engine ends every routine, then destroys the scene and the kept
// objects, so components' destructors (which release their `Instance`) run here, on the
// calling thread. Tasks still posted then are dropped; other threads must have stopped
// posting by then.
class RuntimeEngine final : public Engine, public SdkServices, public RoutineScheduler {
 public:
  RuntimeEngine(EngineServices services, Clock& clock, SceneRegistry scenes);
  ~RuntimeEngine() override;
  RuntimeEngine(const RuntimeEngine&) = delete;
  RuntimeEngine& operator=(const RuntimeEngine&) = delete;

  // Builds the first scene at once and runs its creation and start steps; time starts at 0. Throws
  // std::invalid_argument for an unregistered name and std::logic_error when called twice.
  void start(std::string_view first_scene);

  // One frame, its time taken from the clock. The frame runs, in order: posted tasks, input
  // (the back key), start steps of components that have not started (in creation order, whatever
  // their visibility), per-frame steps of components whose object is visible (in tree order,
  // over a copy of the list, so a step may add objects), due routines and timed calls (due
  // order; those due at the same time in the order they were scheduled), the pending scene load
  // (the new scene's creation steps, then its start steps), and last the deletion of destroyed
  // objects.
  void run_frame();

  // The real loop: runs frames, 60 a second, while something needs them (posted work,
  // input, a due timer, a pending scene load, a component that needs every frame, and a few
  // frames after any of these); otherwise it sleeps, using no CPU, until work is posted or the
  // next timer is due. Work posted between frames starts the next frame at once. Returns the exit
  // status 0 at the end of the frame in which the app quit (Device::quit) or soon after stop().
  // Call start() first.
  int run();
  // Main thread, before run(): makes run() work as a frame-locked engine does, for comparison
  // in benchmarks: a frame at every slot, 60 a second, whether or not anything needs it, and
  // posted work taken only at a frame's start.
  void lock_frames_to_slots() { frames_locked_ = true; }
  // Any thread: makes run() return after its current frame (e.g. on a signal).
  void stop();
  // Main thread, outside run() (or before it): run() spends its waits between frames in
  // `waiter`, which then runs its own work on this thread (none: the waits only block). See
  // MainQueue::set_waiter.
  void set_main_waiter(MainWaiter* waiter) { queue_.set_waiter(waiter); }

  // Main thread: the named object of the current scene, else the first kept one of that name;
  // null when there is none. The scene root itself is found by the scene's name.
  SceneObject* find_object(std::string_view name);
  // Main thread: what a tap on the object does. Listeners run at once, in the order added.
  // A hidden object is NotVisible; one that tap_blocked_by names is Covered, and nothing runs.
  // A listener that throws makes it Failed, with the first such message in `failure`.
  ClickResult click(SceneObject& object, std::string* failure = nullptr);
  // Main thread: what a tap on the object lands on instead: the panel or layer over it (see
  // TapReach). None: the object.
  std::optional<std::string> tap_blocked_by(const SceneObject& object);
  // Main thread: the same for a tap on the overlay `id`: the layer over it.
  std::optional<std::string> overlay_tap_blocked_by(std::string_view id);
  // Main thread: what a tap can reach now; made again only when the tree's layout moves, valid
  // until it does.
  const TapReach& tap_reach() const;
  // Main thread: the layers over the screen.
  ScreenLayers& screen_layers() { return layers_; }
  // Main thread: every object in tree order (parents before children): the scene root and its
  // subtree first, then each kept object with its subtree in the order they were kept. The
  // visitor must not destroy or keep objects.
  void for_each_object(const std::function<void(SceneObject&)>& visit);
  // Main thread: how many objects for_each_object visits.
  std::size_t object_count() const { return tree_.size(); }
  // Main thread: the tree's layout number (see SceneTree::layout).
  std::uint64_t tree_layout() const { return tree_.layout(); }
  SceneObject& scene_root();

  // Any thread: the back key goes down; the per-frame steps of the next frame see it. Two
  // presses are seen in two frames. A press while a layer lies over the screen goes to the top
  // layer instead, and the screens do not see it.
  void press_back();
  // Any thread: the app goes to the background (true) or comes back (false). In a coming frame
  // every component of the scene and of the kept objects gets on_pause; a repeat of the
  // current state is ignored.
  void set_paused(bool paused);

  bool quit_requested() const { return device_.quit_requested(); }
  std::uint64_t vibration_count() const { return device_.vibration_count(); }
  // Bumped on every change of what a snapshot shows; others (toasts, ads) bump it too.
  StateVersion& state_version() { return version_; }
  // Main thread: the device behind device(), with what only the runtime sees of it.
  RuntimeDevice& runtime_device() { return device_; }

  // Main thread: a timed call for the engine's own services (the simulated ones), which
  // belong to no object: it runs after `seconds` of frame time unless the engine ends first.
  void call_later_unowned(float seconds, std::function<void()> call);

  // Engine. Delays of call_later and wait_seconds count from the current frame's time; a
  // negative one counts as 0 and NaN throws std::invalid_argument. Work handed to an object
  // that is being destroyed is dropped.
  void load_scene(std::string_view name) override;
  const std::string& scene_name() const override;
  float frame_time() const override { return static_cast<float>(frame_time_); }
  double time() const override { return time_; }
  double time_counting_sleep() const override { return clock_.now_counting_sleep(); }
  bool back_key_went_down() const override { return back_down_; }
  void call_later(SceneObject& owner, float seconds, std::function<void()> call) override;
  void start_routine(SceneObject& owner, Routine routine) override;
  void post(std::function<void()> task, ObjectId owner = kNoObject) override;
  // Any thread: like post(), but while frames run the task waits for the next frame slot
  // instead of starting a frame at once (an idle loop still wakes for it). For work that
  // frames themselves cause, such as publishing what a frame changed: it keeps no frame running.
  void post_for_next_frame(std::function<void()> task);
  KeyValueStore& store() override;
  Device& device() override { return device_; }
  Log& log() override;
  HttpClient& http() override;
  JavaBridge& java() override;
  JsonReader& json() override;
  SdkServices& sdks() override { return *this; }

  // SdkServices
  AdmobSdk& admob() override;
  AudienceNetworkSdk& audience_network() override;
  IronSourceSdk& ironsource() override;
  StoreReviewService& review_service() override;
  StoreUpdateService& update_service() override;

  // RoutineScheduler
  void resume_after(std::uint64_t routine_id, float seconds) override;

 private:
  bool run_posted_tasks();
  bool read_input();
  void run_start_steps();
  void run_frame_steps();
  bool run_due_timers();
  bool switch_scene_if_requested();
  void delete_destroyed_objects();

  // Every component with its object and slot, in tree order, made again only when the tree's
  // layout moves. Shared, so that a step may add objects and components while the list is
  // walked (nothing is destroyed before the end of the frame, so the pointers stay valid).
  struct ComponentPlace {
    RuntimeObject* object;
    std::size_t slot;
    Component* component;
  };
  using ComponentList = std::shared_ptr<const std::vector<ComponentPlace>>;
  ComponentList components() const;
  void build_scene(const std::string& name);
  void end_objects(std::unique_ptr<RuntimeObject> subtree);
  void notify_pause(bool paused);
  // Whether the next frame must come in its slot: something runs every frame or waits for a
  // frame to come (a scene, a back press, a timer that is due). The frames after something
  // happened need not wait.
  bool wants_frame_in_its_slot() const;
  // When the loop runs its next frame: in its slot, at once (the frames after something
  // happened), or when work comes (a timer's or a post).
  enum class NextFrame { InItsSlot, AtOnce, WhenWorkComes };
  NextFrame next_frame();
  void sleep_until_work();
  bool finished() const;
  void require_started(std::string_view call) const;

  EngineServices services_;
  Clock& clock_;
  SceneRegistry scenes_;
  StateVersion version_;
  FailureLog failures_;
  RuntimeDevice device_;
  MainQueue queue_;
  TimerQueue timers_;
  RoutineTable routines_;
  SceneTree tree_;

  bool started_ = false;
  bool frames_locked_ = false;
  double start_time_ = 0;
  double time_ = 0;
  double frame_time_ = 0;
  int back_presses_ = 0;
  bool back_down_ = false;
  bool paused_ = false;
  ScreenLayers layers_;
  std::optional<std::string> pending_scene_;
  int trailing_frames_ = 0;
  std::atomic<bool> stop_requested_{false};

  // Made from the tree, each with the layout it was made at.
  mutable ComponentList components_;
  mutable std::uint64_t components_layout_ = 0;
  mutable std::optional<TapReach> reach_;
  mutable std::uint64_t reach_layout_ = 0;
};

}  // namespace tvremote
