#include "app/engine_gateway.hpp"

#include <memory>
#include <string>
#include <utility>

#include "app/snapshot_builder.hpp"

namespace tvremote {
namespace {

constexpr std::string_view kEnded = "the app has ended";

std::string level_name(LogLevel level) {
  return level == LogLevel::Error ? "error" : "info";
}

ClickOutcome outcome_of(ClickResult result) {
  switch (result) {
    case ClickResult::Clicked:
    case ClickResult::Failed:
      return ClickOutcome::Clicked;
    case ClickResult::NotVisible:
      return ClickOutcome::NotVisible;
    case ClickResult::NotClickable:
      break;
  }
  return ClickOutcome::NotClickable;
}

}  // namespace

EngineGateway::EngineGateway(RuntimeEngine& engine, const ToastLayer& toasts, const RuntimeLog& log,
                             std::chrono::milliseconds timeout, OverlayHooks overlays)
    : engine_(engine),
      toasts_(toasts),
      log_(log),
      timeout_(timeout),
      overlays_(std::move(overlays)) {}

template <class T>
Expected<T> EngineGateway::ask_main(std::function<void(std::function<void(T)> answer)> work) {
  if (ended()) return Error{std::string(kEnded)};
  struct Call {
    std::optional<T> answer;
    bool given_up = false;
  };
  auto call = std::make_shared<Call>();
  engine_.post([this, call, work = std::move(work)] {
    {
      std::lock_guard lock(mutex_);
      // Work that its caller no longer waits for is not done: an error must change nothing.
      if (call->given_up) return;
    }
    work([this, call](T value) {
      {
        std::lock_guard lock(mutex_);
        call->answer = std::move(value);
      }
      answered_.notify_all();
    });
  });
  std::unique_lock lock(mutex_);
  answered_.wait_for(lock, timeout_, [&] { return call->answer.has_value() || finished_; });
  if (call->answer.has_value()) return std::move(*call->answer);
  call->given_up = true;
  if (finished_) return Error{std::string(kEnded)};
  return Error{"the app did not answer within " + std::to_string(timeout_.count()) + " ms"};
}

void EngineGateway::finish() {
  Snapshot last = build_snapshot(engine_, toasts_, current_overlays());
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    cached_ = std::move(last);
  }
  answered_.notify_all();
  // Wakes every event stream, which then finds the last snapshot.
  engine_.state_version().bump();
}

bool EngineGateway::ended() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

std::optional<Snapshot> EngineGateway::fresh_cached_snapshot() const {
  if (!cached_) return std::nullopt;
  if (finished_) return cached_;
  if (cached_->version != engine_.state_version().current()) return std::nullopt;
  if (toasts_.now() >= cached_until_) return std::nullopt;
  return cached_;
}

Snapshot EngineGateway::take_snapshot() {
  {
    std::lock_guard lock(mutex_);
    if (std::optional<Snapshot> cached = fresh_cached_snapshot()) return *std::move(cached);
  }
  Snapshot snapshot = build_snapshot(engine_, toasts_, current_overlays());
  const double until = first_toast_expiry(toasts_);
  std::lock_guard lock(mutex_);
  cached_ = snapshot;
  cached_until_ = until;
  return snapshot;
}

Expected<Snapshot> EngineGateway::snapshot() {
  {
    std::lock_guard lock(mutex_);
    if (std::optional<Snapshot> cached = fresh_cached_snapshot()) return *std::move(cached);
  }
  Expected<Snapshot> taken = ask_main<Snapshot>([this](auto answer) { answer(take_snapshot()); });
  if (taken) return taken;
  // The loop may have ended while this call waited: its last snapshot is the answer then.
  std::lock_guard lock(mutex_);
  if (finished_ && cached_) return *cached_;
  return taken;
}

Expected<ClickReply> EngineGateway::click(const std::string& object_name) {
  return ask_main<ClickReply>([this, object_name](auto answer) {
    SceneObject* object = engine_.find_object(object_name);
    if (object == nullptr) {
      answer(ClickReply{ClickOutcome::UnknownObject, engine_.state_version().current()});
      return;
    }
    const ClickOutcome outcome = outcome_of(engine_.click(*object));
    // Taken now, the page's next look at the screen needs no trip to the main thread.
    answer(ClickReply{outcome, take_snapshot().version});
  });
}

Expected<std::uint64_t> EngineGateway::press_back() {
  return ask_main<std::uint64_t>([this](auto answer) {
    // Both land in the next frame, in this order: the press is read after that frame's posted
    // work, and the per-frame steps that act on it run before its timed calls, so a call due
    // at once answers after they have.
    engine_.press_back();
    engine_.post([this, answer] {
      engine_.call_later(engine_.scene_root(), 0.0f,
                         [this, answer] { answer(take_snapshot().version); });
    });
  });
}

Expected<std::uint64_t> EngineGateway::set_paused(bool paused) {
  return ask_main<std::uint64_t>([this, paused](auto answer) {
    // Posted after the pause, the answer runs once every component has been told.
    engine_.set_paused(paused);
    engine_.post([this, answer] { answer(take_snapshot().version); });
  });
}

Expected<OverlayReply> EngineGateway::act_on_overlay(const std::string& id, OverlayAction action) {
  return ask_main<OverlayReply>([this, id, action](auto answer) {
    const OverlayOutcome outcome =
        overlays_.act ? overlays_.act(id, action) : OverlayOutcome::UnknownOverlay;
    answer(OverlayReply{outcome, take_snapshot().version});
  });
}

std::vector<OverlayView> EngineGateway::current_overlays() const {
  return overlays_.list ? overlays_.list() : std::vector<OverlayView>{};
}

std::uint64_t EngineGateway::version() const {
  return engine_.state_version().current();
}

std::uint64_t EngineGateway::wait_for_change(std::uint64_t since,
                                             std::chrono::milliseconds timeout) {
  return engine_.state_version().wait_for_change(since, timeout);
}

// Unlike the requests above, this does not go through on_main: it reads the log directly in the
// caller's thread and also works after finish.
std::vector<LogLineView> EngineGateway::log_since(std::uint64_t since) {
  std::vector<LogLineView> lines;
  for (LogLine& line : log_.lines_since(since)) {
    lines.push_back(LogLineView{line.seq, level_name(line.level), std::move(line.text)});
  }
  return lines;
}

}  // namespace tvremote
