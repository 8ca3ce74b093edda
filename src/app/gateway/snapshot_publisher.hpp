#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "runtime/engine/runtime_engine.hpp"
#include "runtime/java/toast_layer.hpp"
#include "web/snapshot_feed.hpp"

namespace tvremote {

// Keeps a snapshot feed current: after every change of the state version the main thread builds
// one snapshot, with its text, and publishes it. Each change (from any thread: toasts come from
// the UI thread) posts the build to the main loop unless one is waiting there already, so a burst
// of changes costs one snapshot and no thread of its own wakes for them. A toast going off the
// screen is a change too: the main loop moves the version when it goes.
//
// The engine, the toast layer and the feed must outlive the publisher, and the engine runs no
// frame once it has gone.
class SnapshotPublisher {
 public:
  using OverlayList = std::function<std::vector<OverlayView>()>;
  using SignalSource = std::function<SignalLog()>;
  // Main thread: the other doors' states as a JSON object's text (Snapshot::doors). A change
  // of them moves the state version, as any change does.
  using DoorSource = std::function<std::string()>;

  SnapshotPublisher(RuntimeEngine& engine, const ToastLayer& toasts, OverlayList overlays,
                    SnapshotFeed& feed, SignalSource signals = {}, DoorSource doors = {});
  // Stops listening.
  ~SnapshotPublisher();
  SnapshotPublisher(const SnapshotPublisher&) = delete;
  SnapshotPublisher& operator=(const SnapshotPublisher&) = delete;

  // Main thread: publishes what the screen shows now, unless the latest publication is of the
  // current version already; returns the version published.
  std::uint64_t publish();
  // Main thread, once the loop has ended: stops listening, moves the version once more so that
  // every page hears of it, and publishes the last snapshot.
  void publish_last();

 private:
  void post_build();
  void expire_toasts_later();

  RuntimeEngine& engine_;
  const ToastLayer& toasts_;
  OverlayList overlays_;
  SignalSource signals_;
  DoorSource doors_;
  SnapshotFeed& feed_;

  // Main thread.
  std::optional<std::uint64_t> published_;
  // A build waits in the loop's queue and has not started yet.
  std::atomic<bool> build_posted_{false};
  // Main thread: the toast expiry a timed call is set for, and the scene root that owns it.
  std::optional<double> expiry_set_;
  ObjectId expiry_owner_ = kNoObject;
};

}  // namespace tvremote
