#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/runtime_engine.hpp"
#include "runtime/runtime_log.hpp"
#include "runtime/toast_layer.hpp"
#include "web/app_gateway.hpp"

namespace tvremote {

inline constexpr std::chrono::milliseconds kMainThreadAnswerTimeout{5000};

// What is drawn over the screen, and what a close or a click on it does. Main thread only; a
// missing function means there are no overlays. Their owner moves the state version whenever
// the list changes, as for every other change of the screen.
struct OverlayHooks {
  std::function<std::vector<OverlayView>()> list;
  std::function<OverlayOutcome(const std::string& id, OverlayAction action)> act;
};

// The web server's way to a RuntimeEngine whose loop runs on another thread (the main one).
// Every call posts its work to the main loop and waits for the answer. The last snapshot is
// kept: while the version has not moved and no toast has gone, it is the answer without a
// trip to the main thread.
class EngineGateway final : public AppGateway {
 public:
  // All three must outlive the gateway.
  EngineGateway(RuntimeEngine& engine, const ToastLayer& toasts, const RuntimeLog& log,
                std::chrono::milliseconds timeout = kMainThreadAnswerTimeout,
                OverlayHooks overlays = {});

  // On the main thread, once the loop has ended: the last snapshot (with "quit" when the app
  // quit) becomes the answer for good, and the version moves once more so that every event
  // stream sends it; actions are refused from then on, and calls still waiting return at once.
  void finish();

  Expected<Snapshot> snapshot() override;
  // The answer comes once the click's listeners have run; a scene load they asked for happens
  // at the end of that frame and moves the version again.
  Expected<ClickReply> click(const std::string& object_name) override;
  // The answer comes after the frame's per-frame steps have seen the key.
  Expected<std::uint64_t> press_back() override;
  // The answer comes after every component was told.
  Expected<std::uint64_t> set_paused(bool paused) override;
  Expected<OverlayReply> act_on_overlay(const std::string& id, OverlayAction action) override;

  std::uint64_t version() const override;
  std::uint64_t wait_for_change(std::uint64_t since, std::chrono::milliseconds timeout) override;
  std::vector<LogLineView> log_since(std::uint64_t since) override;

 private:
  // Runs `work` on the main thread and waits for what it hands to its `answer` callback.
  template <class T>
  Expected<T> ask_main(std::function<void(std::function<void(T)> answer)> work);

  bool ended() const;
  // Main thread.
  std::vector<OverlayView> current_overlays() const;
  Snapshot take_snapshot();
  std::optional<Snapshot> fresh_cached_snapshot() const;  // under mutex_

  RuntimeEngine& engine_;
  const ToastLayer& toasts_;
  const RuntimeLog& log_;
  std::chrono::milliseconds timeout_;
  OverlayHooks overlays_;

  mutable std::mutex mutex_;
  std::condition_variable answered_;
  bool finished_ = false;
  std::optional<Snapshot> cached_;
  double cached_until_ = 0;  // the toast layer's time when the cached snapshot's first toast goes
};

}  // namespace tvremote
