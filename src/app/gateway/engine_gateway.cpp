#include "app/gateway/engine_gateway.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace tvremote {
namespace {

constexpr std::string_view kEnded = "the app has ended";

std::string level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Error:
      break;
  }
  return "error";
}

ClickOutcome outcome_of(ClickResult result) {
  switch (result) {
    case ClickResult::Clicked:
      return ClickOutcome::Clicked;
    case ClickResult::Failed:
      return ClickOutcome::Failed;
    case ClickResult::NotVisible:
      return ClickOutcome::NotVisible;
    case ClickResult::Covered:
      return ClickOutcome::Covered;
    case ClickResult::NotClickable:
      break;
  }
  return ClickOutcome::NotClickable;
}

}  // namespace

EngineGateway::EngineGateway(RuntimeEngine& engine, const ToastLayer& toasts, const RuntimeLog& log,
                             std::chrono::milliseconds timeout, GatewayHooks hooks)
    : engine_(engine),
      log_(log),
      timeout_(timeout),
      overlays_(std::move(hooks.overlays)),
      send_key_(std::move(hooks.send_key)),
      learn_(std::move(hooks.learn)),
      use_model_(std::move(hooks.use_model)),
      read_state_(std::move(hooks.read_state)),
      publisher_(engine, toasts, overlays_.list, feed_, std::move(hooks.signals),
                 std::move(hooks.doors)) {}

template <class T>
void EngineGateway::on_main(AppCallPtr<T> call, std::function<void(const AppCallPtr<T>&)> work) {
  bool ended = false;
  {
    std::lock_guard lock(mutex_);
    ended = finished_;
    if (!ended) {
      std::erase_if(pending_,
                    [](const std::weak_ptr<AppCallBase>& kept) { return kept.expired(); });
      pending_.push_back(call);
    }
  }
  if (ended) {
    call->fail(std::string(kEnded));
    return;
  }
  engine_.post([this, call, work = std::move(work)] {
    // Work that its caller no longer waits for is not done: an error must change nothing.
    if (!call->take()) return;
    const SnapshotFeed::Hold answer_first(feed_);
    work(call);
  });
}

void EngineGateway::finish() {
  std::vector<std::weak_ptr<AppCallBase>> pending;
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    pending.swap(pending_);
  }
  publisher_.publish_last();
  for (const std::weak_ptr<AppCallBase>& kept : pending) {
    if (const std::shared_ptr<AppCallBase> call = kept.lock()) call->fail(std::string(kEnded));
  }
}

void EngineGateway::click(const std::string& object_name, AppCallPtr<ClickReply> call) {
  on_main<ClickReply>(std::move(call), [this, object_name](const AppCallPtr<ClickReply>& taken) {
    SceneObject* object = engine_.find_object(object_name);
    if (object == nullptr) {
      taken->answer(ClickReply{ClickOutcome::UnknownObject, publisher_.publish(), {}, {}});
      return;
    }
    if (object->visible() && object->button() != nullptr) {
      if (std::optional<std::string> over = engine_.tap_blocked_by(*object)) {
        taken->answer(
            ClickReply{ClickOutcome::Covered, publisher_.publish(), {}, std::move(*over)});
        return;
      }
    }
    std::string failure;
    const ClickOutcome outcome = outcome_of(engine_.click(*object, &failure));
    // Published now, the page sees the click's effect in the event that follows the answer.
    taken->answer(ClickReply{outcome, publisher_.publish(), std::move(failure), {}});
  });
}

void EngineGateway::press_back(AppCallPtr<std::uint64_t> call) {
  on_main<std::uint64_t>(std::move(call), [this](const AppCallPtr<std::uint64_t>& taken) {
    // Both land in the next frame, in this order: the press is read after that frame's posted
    // work, and the per-frame steps that act on it run before its timed calls, so a call due
    // at once answers after they have.
    engine_.press_back();
    engine_.post([this, taken] {
      engine_.call_later(engine_.scene_root(), 0.0f, [this, taken] {
        const SnapshotFeed::Hold answer_first(feed_);
        taken->answer(publisher_.publish());
      });
    });
  });
}

void EngineGateway::set_paused(bool paused, AppCallPtr<std::uint64_t> call) {
  on_main<std::uint64_t>(std::move(call), [this, paused](const AppCallPtr<std::uint64_t>& taken) {
    // Posted after the pause, the answer runs once every component has been told.
    engine_.set_paused(paused);
    engine_.post([this, taken] {
      const SnapshotFeed::Hold answer_first(feed_);
      taken->answer(publisher_.publish());
    });
  });
}

void EngineGateway::act_on_overlay(const std::string& id, OverlayAction action,
                                   AppCallPtr<OverlayReply> call) {
  on_main<OverlayReply>(std::move(call), [this, id, action](const AppCallPtr<OverlayReply>& taken) {
    if (shows_overlay(id)) {
      if (std::optional<std::string> over = engine_.overlay_tap_blocked_by(id)) {
        taken->answer(
            OverlayReply{OverlayOutcome::Covered, publisher_.publish(), std::move(*over)});
        return;
      }
    }
    const OverlayOutcome outcome =
        overlays_.act ? overlays_.act(id, action) : OverlayOutcome::UnknownOverlay;
    taken->answer(OverlayReply{outcome, publisher_.publish(), {}});
  });
}

void EngineGateway::send_key(const SendRequest& request, AppCallPtr<SendReply> call) {
  on_main<SendReply>(std::move(call), [this, request](const AppCallPtr<SendReply>& taken) {
    SendReply reply = send_key_ ? send_key_(request)
                                : SendReply{SendOutcome::UnknownKey, false,
                                            "this app sends no keys on request", 0};
    reply.version = publisher_.publish();
    taken->answer(std::move(reply));
  });
}

bool EngineGateway::shows_overlay(const std::string& id) const {
  if (!overlays_.list) return false;
  return std::ranges::any_of(overlays_.list(),
                             [&id](const OverlayView& view) { return view.value("id", "") == id; });
}

void EngineGateway::use_model(int model, AppCallPtr<UseModelReply> call) {
  on_main<UseModelReply>(std::move(call), [this, model](const AppCallPtr<UseModelReply>& taken) {
    UseModelReply reply =
        use_model_ ? use_model_(model) : UseModelReply{false, "this app stores no model", 0};
    reply.version = publisher_.publish();
    taken->answer(std::move(reply));
  });
}

void EngineGateway::learn(const LearnRequest& request, AppCallPtr<LearnReply> call) {
  if (!learn_) {
    AppGateway::learn(request, std::move(call));
    return;
  }
  on_main<LearnReply>(std::move(call), [this, request](const AppCallPtr<LearnReply>& taken) {
    LearnReply reply = learn_(request);
    reply.version = publisher_.publish();
    taken->answer(std::move(reply));
  });
}

void EngineGateway::remote_state(AppCallPtr<RemoteState> call) {
  on_main<RemoteState>(std::move(call), [this](const AppCallPtr<RemoteState>& taken) {
    RemoteState state = read_state_ ? read_state_() : RemoteState{1, 1, "none", false, 0};
    state.version = publisher_.publish();
    taken->answer(std::move(state));
  });
}

std::vector<LogLineView> EngineGateway::log_since(std::uint64_t since) {
  std::vector<LogLineView> lines;
  for (LogLine& line : log_.lines_since(since)) {
    lines.push_back(LogLineView{line.seq, level_name(line.level), std::move(line.text)});
  }
  return lines;
}

}  // namespace tvremote
