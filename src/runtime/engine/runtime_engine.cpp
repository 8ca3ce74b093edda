#include "runtime/engine/runtime_engine.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tvremote {
namespace {

// Frames kept running after something happened, so that what it set off (a back press, a
// scene that just started) is seen by the per-frame steps before the loop sleeps. They need no
// time to pass, so they run back to back.
constexpr int kTrailingFrames = 3;

// The longest wait for the next timer: one due later is waited for in steps of this, which
// keeps the deadline within the clock's range. With no timer the loop waits for posted work
// alone, however long that takes.
constexpr double kLongestSleepSeconds = 3600;

template <class Service>
Service& require(Service* service, const char* what) {
  if (service == nullptr) {
    throw std::logic_error(std::string("RuntimeEngine: no ") + what +
                           " was configured; pass one in EngineServices");
  }
  return *service;
}

float checked_delay(float seconds, const char* call) {
  if (std::isnan(seconds)) {
    throw std::invalid_argument(std::string(call) + ": the delay is NaN, not a number of seconds");
  }
  return std::max(seconds, 0.0f);
}

}  // namespace

RuntimeEngine::RuntimeEngine(EngineServices services, Clock& clock, SceneRegistry scenes)
    : services_(services),
      clock_(clock),
      scenes_(std::move(scenes)),
      failures_(services.log),
      device_(version_),
      routines_(failures_),
      tree_(*this, version_, failures_) {}

RuntimeEngine::~RuntimeEngine() {
  routines_.end_all();
  end_objects(tree_.replace_root(""));
  auto kept = tree_.take_kept();
  // The last kept first, like a stack: the earliest singletons outlive those that came after.
  while (!kept.empty()) {
    end_objects(std::move(kept.back()));
    kept.pop_back();
  }
  routines_.end_all();
}

void RuntimeEngine::start(std::string_view first_scene) {
  if (started_) {
    throw std::logic_error(
        "RuntimeEngine::start: already started; use load_scene to change "
        "scenes");
  }
  if (!scenes_.contains(first_scene)) {
    throw std::invalid_argument("RuntimeEngine::start: no scene named '" +
                                std::string(first_scene) + "' is registered");
  }
  started_ = true;
  start_time_ = clock_.now();
  build_scene(std::string(first_scene));
  trailing_frames_ = kTrailingFrames;
}

void RuntimeEngine::run_frame() {
  require_started("run_frame");
  const double now = clock_.now() - start_time_;
  frame_time_ = now - time_;
  time_ = now;

  bool active = run_posted_tasks();
  active = read_input() || active;
  run_start_steps();
  run_frame_steps();
  active = run_due_timers() || active;
  active = switch_scene_if_requested() || active;
  delete_destroyed_objects();

  trailing_frames_ = active ? kTrailingFrames : std::max(0, trailing_frames_ - 1);
}

int RuntimeEngine::run() {
  require_started("run");
  const auto frame_period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(kFrameSeconds));
  while (!finished()) {
    const auto frame_start = std::chrono::steady_clock::now();
    run_frame();
    if (finished()) break;
    if (frames_locked_) {
      queue_.wait_whatever_comes(frame_start + frame_period);
      continue;
    }
    switch (next_frame()) {
      case NextFrame::InItsSlot:
        // Posted work (a click from the web page) cuts the wait short, so it need not wait
        // for the frame slot.
        queue_.wait_for_slot(frame_start + frame_period);
        break;
      case NextFrame::AtOnce:
        // The waiter's ready work first: a click's answer leaves before the frames after it.
        queue_.run_ready_work();
        break;
      case NextFrame::WhenWorkComes:
        sleep_until_work();
        break;
    }
  }
  return 0;
}

RuntimeEngine::NextFrame RuntimeEngine::next_frame() {
  if (wants_frame_in_its_slot()) return NextFrame::InItsSlot;
  if (trailing_frames_ > 0) return NextFrame::AtOnce;
  // What the last frames posted for the next frame waits for its slot.
  return queue_.has_tasks() ? NextFrame::InItsSlot : NextFrame::WhenWorkComes;
}

void RuntimeEngine::stop() {
  stop_requested_ = true;
  queue_.wake();
}

SceneObject* RuntimeEngine::find_object(std::string_view name) {
  if (RuntimeObject* found = tree_.find_in_scene(name)) return found;
  return tree_.find_kept(name);
}

ClickResult RuntimeEngine::click(SceneObject& object, std::string* failure) {
  auto* ours = dynamic_cast<RuntimeObject*>(&object);
  if (ours == nullptr || &ours->tree() != &tree_) {
    throw std::invalid_argument("RuntimeEngine::click: '" + object.name() +
                                "' is not an object of this engine");
  }
  ButtonImpl* button = ours->button_impl();
  if (button == nullptr) return ClickResult::NotClickable;
  if (!ours->visible()) return ClickResult::NotVisible;
  if (tap_blocked_by(*ours)) return ClickResult::Covered;
  return button->click(failure);
}

std::optional<std::string> RuntimeEngine::tap_blocked_by(const SceneObject& object) {
  if (const std::string* cover = tap_reach().covered_by(object)) return *cover;
  return std::nullopt;
}

std::optional<std::string> RuntimeEngine::overlay_tap_blocked_by(std::string_view id) {
  if (const std::string* above = layers_.above(id)) return *above;
  return std::nullopt;
}

void RuntimeEngine::for_each_object(const std::function<void(SceneObject&)>& visit) {
  tree_.for_each([&](RuntimeObject& object) { visit(object); });
}

SceneObject& RuntimeEngine::scene_root() {
  return tree_.root();
}

void RuntimeEngine::press_back() {
  post([this] { ++back_presses_; });
}

void RuntimeEngine::set_paused(bool paused) {
  post([this, paused] { notify_pause(paused); });
}

void RuntimeEngine::load_scene(std::string_view name) {
  if (!scenes_.contains(name)) {
    failures_.error("load_scene: no scene named '" + std::string(name) +
                    "' is registered; the call is ignored");
    return;
  }
  pending_scene_ = std::string(name);
}

const std::string& RuntimeEngine::scene_name() const {
  return tree_.root().name();
}

void RuntimeEngine::call_later(SceneObject& owner, float seconds, std::function<void()> call) {
  const float delay = checked_delay(seconds, "call_later");
  // An object that is being destroyed takes no new work.
  if (tree_.find(owner.id()) == nullptr) return;
  timers_.schedule(time_ + delay, owner.id(), std::move(call));
}

void RuntimeEngine::call_later_unowned(float seconds, std::function<void()> call) {
  timers_.schedule(time_ + checked_delay(seconds, "call_later_unowned"), kNoObject,
                   std::move(call));
}

void RuntimeEngine::start_routine(SceneObject& owner, Routine routine) {
  if (tree_.find(owner.id()) == nullptr) return;
  routines_.start(*this, owner.id(), std::move(routine));
}

void RuntimeEngine::resume_after(std::uint64_t routine_id, float seconds) {
  const float delay = checked_delay(seconds, "wait_seconds");
  const std::optional<ObjectId> owner = routines_.owner_of(routine_id);
  if (!owner) return;
  timers_.schedule(time_ + delay, *owner, [this, routine_id] { routines_.resume(routine_id); });
}

void RuntimeEngine::post(std::function<void()> task, ObjectId owner) {
  queue_.post(MainQueue::Task{std::move(task), owner, true});
}

void RuntimeEngine::post_for_next_frame(std::function<void()> task) {
  queue_.post(MainQueue::Task{std::move(task), kNoObject, false});
}

KeyValueStore& RuntimeEngine::store() {
  return require(services_.store, "KeyValueStore (EngineServices::store)");
}

Log& RuntimeEngine::log() {
  return require(services_.log, "Log (EngineServices::log)");
}

HttpClient& RuntimeEngine::http() {
  return require(services_.http, "HttpClient (EngineServices::http)");
}

JavaBridge& RuntimeEngine::java() {
  return require(services_.java, "JavaBridge (EngineServices::java)");
}

JsonReader& RuntimeEngine::json() {
  return require(services_.json, "JsonReader (EngineServices::json)");
}

AdmobSdk& RuntimeEngine::admob() {
  return require(services_.admob, "AdmobSdk (EngineServices::admob)");
}

AudienceNetworkSdk& RuntimeEngine::audience_network() {
  return require(services_.audience_network,
                 "AudienceNetworkSdk (EngineServices::audience_network)");
}

IronSourceSdk& RuntimeEngine::ironsource() {
  return require(services_.ironsource, "IronSourceSdk (EngineServices::ironsource)");
}

StoreReviewService& RuntimeEngine::review_service() {
  return require(services_.review, "StoreReviewService (EngineServices::review)");
}

StoreUpdateService& RuntimeEngine::update_service() {
  return require(services_.update, "StoreUpdateService (EngineServices::update)");
}

bool RuntimeEngine::run_posted_tasks() {
  std::vector<MainQueue::Task> tasks = queue_.take_all();
  // Work posted for the next frame only reports what frames did: it sets nothing off.
  bool active = false;
  for (MainQueue::Task& task : tasks) {
    if (task.owner != kNoObject && tree_.find(task.owner) == nullptr) continue;
    failures_.guard("a posted task", "", task.run);
    active = active || task.urgent;
  }
  return active;
}

bool RuntimeEngine::read_input() {
  const bool pressed = back_presses_ > 0;
  if (pressed) --back_presses_;
  // As a phone's back button closes the ad or prompt on top instead of going to the app.
  const bool covered = pressed && !layers_.empty();
  back_down_ = pressed && !covered;
  if (covered) failures_.guard("the back key", "", [this] { layers_.take_back_key(); });
  return pressed;
}

void RuntimeEngine::run_start_steps() {
  for (const auto& [id, slot] : tree_.take_unstarted()) {
    RuntimeObject* object = tree_.find(id);
    if (object == nullptr) continue;
    ComponentSlot& started = object->slots()[slot];
    started.started = true;
    Component* component = started.component.get();
    failures_.guard("on_start", object->name(), [&] { component->on_start(); });
  }
}

RuntimeEngine::ComponentList RuntimeEngine::components() const {
  if (components_ && components_layout_ == tree_.layout()) return components_;
  auto found = std::make_shared<std::vector<ComponentPlace>>();
  if (components_) found->reserve(components_->size());
  tree_.for_each([&](RuntimeObject& object) {
    std::vector<ComponentSlot>& slots = object.slots();
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
      found->push_back(ComponentPlace{&object, slot, slots[slot].component.get()});
    }
  });
  components_ = std::move(found);
  components_layout_ = tree_.layout();
  return components_;
}

const TapReach& RuntimeEngine::tap_reach() const {
  if (!reach_ || reach_layout_ != tree_.layout()) {
    reach_.emplace(tree_, layers_);
    reach_layout_ = tree_.layout();
  }
  return *reach_;
}

void RuntimeEngine::run_frame_steps() {
  const ComponentList list = components();
  for (const ComponentPlace& place : *list) {
    // Components added by a step get their first frame next time: they start first.
    if (!place.object->slots()[place.slot].started || !place.object->visible()) continue;
    failures_.guard("on_frame", place.object->name(),
                    [target = place.component] { target->on_frame(); });
  }
}

bool RuntimeEngine::run_due_timers() {
  std::vector<TimedCall> calls = timers_.take_due(time_);
  for (TimedCall& call : calls) {
    if (call.owner == kNoObject) {
      failures_.guard("a timed call", "", call.call);
      continue;
    }
    RuntimeObject* owner = tree_.find(call.owner);
    if (owner == nullptr) continue;
    failures_.guard("a timed call", owner->name(), call.call);
  }
  return !calls.empty();
}

bool RuntimeEngine::switch_scene_if_requested() {
  if (!pending_scene_) return false;
  const std::string name = std::move(*pending_scene_);
  pending_scene_.reset();
  build_scene(name);
  return true;
}

void RuntimeEngine::delete_destroyed_objects() {
  for (ObjectId id : tree_.take_destroyed()) {
    // Gone already when an ancestor was destroyed first or its scene ended.
    if (RuntimeObject* object = tree_.find(id)) end_objects(tree_.detach(*object));
  }
}

void RuntimeEngine::build_scene(const std::string& name) {
  end_objects(tree_.replace_root(name));
  const SceneBuilder& builder = scenes_.find(name)->second;
  tree_.begin_build();
  if (!failures_.guard("the scene builder", name, [&] { builder(tree_.root()); })) {
    // Its controllers could start with fields that were never set: the scene stays empty.
    for (std::unique_ptr<RuntimeObject>& kept : tree_.abandon_build()) end_objects(std::move(kept));
    end_objects(tree_.replace_root(name));
    return;
  }
  tree_.end_build();
  // Start steps at once, so that nobody looking between frames sees a scene whose
  // controllers have not set it up yet.
  run_start_steps();
  version_.bump();
}

void RuntimeEngine::end_objects(std::unique_ptr<RuntimeObject> subtree) {
  if (subtree == nullptr) return;
  std::unordered_set<ObjectId> ids;
  subtree->collect_subtree_ids(ids);
  // Out of the index first, so that nothing the destructors do can give these objects new
  // routines, timed calls or posted tasks.
  for (ObjectId id : ids) tree_.unregister_object(id);
  routines_.end_owned_by(ids);
  timers_.drop_owned_by(ids);
  subtree.reset();
  version_.bump();
}

void RuntimeEngine::notify_pause(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  version_.bump();
  const ComponentList list = components();
  for (const ComponentPlace& place : *list) {
    failures_.guard("on_pause", place.object->name(),
                    [target = place.component, paused] { target->on_pause(paused); });
  }
}

bool RuntimeEngine::wants_frame_in_its_slot() const {
  if (pending_scene_ || back_presses_ > 0 || tree_.has_unstarted() ||
      timers_.due_at(clock_.now() - start_time_)) {
    return true;
  }
  bool every_frame = false;
  const ComponentList list = components();
  for (const ComponentPlace& place : *list) {
    failures_.guard("needs_every_frame", place.object->name(),
                    [&] { every_frame = every_frame || place.component->needs_every_frame(); });
  }
  return every_frame;
}

void RuntimeEngine::sleep_until_work() {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (const std::optional<double> due = timers_.next_due()) {
    const double wait = std::clamp(*due - (clock_.now() - start_time_), 0.0, kLongestSleepSeconds);
    deadline = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(wait));
  }
  queue_.wait_for_work(deadline);
}

bool RuntimeEngine::finished() const {
  return stop_requested_ || device_.quit_requested();
}

void RuntimeEngine::require_started(std::string_view call) const {
  if (!started_) {
    throw std::logic_error("RuntimeEngine::" + std::string(call) +
                           ": call start(first_scene) first");
  }
}

}  // namespace tvremote
