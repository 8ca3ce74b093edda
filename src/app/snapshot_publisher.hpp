#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "runtime/engine/runtime_engine.hpp"
#include "runtime/java/toast_layer.hpp"
#include "web/snapshot_feed.hpp"

namespace tvremote {

// Keeps a snapshot feed current: after every change of the state version the main thread builds
// one snapshot, with its text, and publishes it. A thread of its own waits for the changes (they
// may come from any thread: toasts come from the UI thread) and posts the build to the main loop,
// one at a time, so a burst of changes costs one snapshot. A toast going off the screen is a
// change too: the main loop moves the version when it goes.
//
// The engine, the toast layer and the feed must outlive the publisher, and the engine runs no
// frame once it has gone.
class SnapshotPublisher {
 public:
  using OverlayList = std::function<std::vector<OverlayView>()>;
  using SignalSource = std::function<SignalLog()>;

  SnapshotPublisher(RuntimeEngine& engine, const ToastLayer& toasts, OverlayList overlays,
                    SnapshotFeed& feed, SignalSource signals = {});
  // Stops watching.
  ~SnapshotPublisher();
  SnapshotPublisher(const SnapshotPublisher&) = delete;
  SnapshotPublisher& operator=(const SnapshotPublisher&) = delete;

  // Main thread: publishes what the screen shows now, unless the latest publication is of the
  // current version already; returns the version published.
  std::uint64_t publish();
  // Main thread, once the loop has ended: stops watching, moves the version once more so that
  // every page hears of it, and publishes the last snapshot.
  void publish_last();

 private:
  void watch();
  void stop_watching();
  void expire_toasts_later();

  RuntimeEngine& engine_;
  const ToastLayer& toasts_;
  OverlayList overlays_;
  SignalSource signals_;
  SnapshotFeed& feed_;

  std::mutex mutex_;
  std::condition_variable built_;
  bool stopping_ = false;
  std::optional<std::uint64_t> published_;
  std::uint64_t builds_asked_ = 0;
  std::uint64_t builds_done_ = 0;
  // Main thread: the toast expiry a timed call is set for, and the scene root that owns it.
  std::optional<double> expiry_set_;
  ObjectId expiry_owner_ = kNoObject;
  std::thread watcher_;
};

}  // namespace tvremote
