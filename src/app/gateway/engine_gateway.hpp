#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/gateway/overlay_hooks.hpp"
#include "app/gateway/snapshot_publisher.hpp"
#include "runtime/engine/runtime_engine.hpp"
#include "runtime/java/toast_layer.hpp"
#include "runtime/os/runtime_log.hpp"
#include "web/web_gateway.hpp"

namespace tvremote {

inline constexpr std::chrono::milliseconds kMainThreadAnswerTimeout{5000};

// Main thread: sends one catalogue key; none: the app cannot send keys.
using KeySender = std::function<SendReply(const SendRequest& request)>;
// Main thread: stores the remote's model; none: the app stores no model on request.
using ModelStorer = std::function<UseModelReply(int model)>;
// Main thread: starts learning a key or tells where learning stands; none: the app learns none.
using KeyLearning = std::function<LearnReply(const LearnRequest& request)>;
// Main thread: what the remote is set to; none: the defaults with no emitter.
using StateReader = std::function<RemoteState()>;

// What the gateway asks of the app it serves, each on the main thread; one left out is a
// facility this app lacks. Named as it is given ({.send_key = ...}); the `= {}` let a
// designated initialiser leave one out without a warning.
struct GatewayHooks {
  OverlayHooks overlays = {};
  KeySender send_key = {};
  // What the monitor shows, read into every snapshot.
  SnapshotPublisher::SignalSource signals = {};
  ModelStorer use_model = {};
  KeyLearning learn = {};
  StateReader read_state = {};
  // The doors' states beside the phone, read into every snapshot.
  SnapshotPublisher::DoorSource doors = {};
};

// The web server's way to a RuntimeEngine whose loop runs on the main thread (which serves the
// web page itself between frames, or hands to the server's own thread).
// Snapshots are published after every change (see SnapshotPublisher); every action is posted to
// the main loop, which answers through the action's call once it has been handled, with the
// version of a snapshot that it has published by then; the server hears of that snapshot after
// the answer, so the page that acted is answered before the others are told.
class EngineGateway final : public WebGateway {
 public:
  // All three must outlive the gateway, and the engine runs no frame once the gateway has gone.
  // The server gives up on an action after `timeout`.
  EngineGateway(RuntimeEngine& engine, const ToastLayer& toasts, const RuntimeLog& log,
                std::chrono::milliseconds timeout = kMainThreadAnswerTimeout,
                GatewayHooks hooks = {});

  // On the main thread, once the loop has ended: the last snapshot (with "quit" when the app
  // quit) is published under a new version, so that every event stream sends it; actions are
  // refused from then on, and those still waiting are answered at once.
  void finish();

  SnapshotFeed& snapshots() override { return feed_; }
  std::chrono::milliseconds answer_timeout() const override { return timeout_; }
  // A scene change the click's listeners ask for happens at the end of that frame and is
  // published after it.
  void click(const std::string& object_name, AppCallPtr<ClickReply> call) override;
  // The answer comes after the frame's per-frame steps have seen the key.
  void press_back(AppCallPtr<std::uint64_t> call) override;
  // The answer comes after every component was told.
  void set_paused(bool paused, AppCallPtr<std::uint64_t> call) override;
  void act_on_overlay(const std::string& id, OverlayAction action,
                      AppCallPtr<OverlayReply> call) override;
  void send_key(const SendRequest& request, AppCallPtr<SendReply> call) override;
  void use_model(int model, AppCallPtr<UseModelReply> call) override;
  void learn(const LearnRequest& request, AppCallPtr<LearnReply> call) override;
  void remote_state(AppCallPtr<RemoteState> call) override;
  std::vector<LogLineView> log_since(std::uint64_t since) override;

 private:
  // Posts `work` to the main loop, which does it unless the call was abandoned by then; once the
  // loop has ended, the call fails at once.
  // Main thread: whether the overlays hold one with this id.
  bool shows_overlay(const std::string& id) const;

  template <class T>
  void on_main(AppCallPtr<T> call, std::function<void(const AppCallPtr<T>&)> work);

  RuntimeEngine& engine_;
  const RuntimeLog& log_;
  std::chrono::milliseconds timeout_;
  OverlayHooks overlays_;
  KeySender send_key_;
  KeyLearning learn_;
  ModelStorer use_model_;
  StateReader read_state_;
  SnapshotFeed feed_;

  std::mutex mutex_;
  bool finished_ = false;
  // The calls handed to the loop and perhaps not answered yet, so that finish() can answer them.
  std::vector<std::weak_ptr<AppCallBase>> pending_;

  // Last: it posts builds to the engine, from the first change on, with the members above in
  // place.
  SnapshotPublisher publisher_;
};

}  // namespace tvremote
