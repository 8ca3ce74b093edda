#include "app/snapshot_publisher.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "app/snapshot_builder.hpp"

namespace tvremote {
namespace {

// The watcher sleeps this long at most when nothing changes; any change wakes it at once.
constexpr std::chrono::hours kLongestWait{1};

}  // namespace

SnapshotPublisher::SnapshotPublisher(RuntimeEngine& engine, const ToastLayer& toasts,
                                     OverlayList overlays, SnapshotFeed& feed, SignalSource signals)
    : engine_(engine),
      toasts_(toasts),
      overlays_(std::move(overlays)),
      signals_(std::move(signals)),
      feed_(feed),
      watcher_([this] { watch(); }) {}

SnapshotPublisher::~SnapshotPublisher() {
  stop_watching();
}

void SnapshotPublisher::watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (published_) {
      const std::uint64_t seen = *published_;
      lock.unlock();
      engine_.state_version().wait_for_change(seen, kLongestWait);
      lock.lock();
      // Nothing new, or an action published it meanwhile.
      if (stopping_ || engine_.state_version().current() == *published_) continue;
    }
    // The first build waits in the loop's queue until the loop starts.
    const std::uint64_t build = ++builds_asked_;
    lock.unlock();
    // Each frame of an animation changes the screen: its build waits for the next frame slot,
    // or the builds would drive frames faster than the frame rate.
    engine_.post_for_next_frame([this, build] {
      publish();
      {
        std::lock_guard done(mutex_);
        builds_done_ = std::max(builds_done_, build);
      }
      built_.notify_all();
    });
    lock.lock();
    built_.wait(lock, [&] { return stopping_ || builds_done_ >= build; });
  }
}

void SnapshotPublisher::stop_watching() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  built_.notify_all();
  // The watcher may be waiting for a change; this is one.
  engine_.state_version().bump();
  watcher_.join();
}

std::uint64_t SnapshotPublisher::publish() {
  {
    std::lock_guard lock(mutex_);
    if (published_ && *published_ == engine_.state_version().current()) return *published_;
  }
  Snapshot snapshot =
      build_snapshot(engine_, toasts_, overlays_ ? overlays_() : std::vector<OverlayView>{});
  if (signals_) snapshot.signals = signals_();
  expire_toasts_later();
  const std::uint64_t version = snapshot.version;
  feed_.publish(std::move(snapshot));
  std::lock_guard lock(mutex_);
  published_ = version;
  return version;
}

void SnapshotPublisher::publish_last() {
  stop_watching();
  publish();
}

void SnapshotPublisher::expire_toasts_later() {
  const double expiry = first_toast_expiry(toasts_);
  if (!std::isfinite(expiry)) return;
  SceneObject& root = engine_.scene_root();
  // A scene load ends the timed calls of the old root; the new root needs its own.
  if (expiry_set_ == expiry && expiry_owner_ == root.id()) return;
  expiry_set_ = expiry;
  expiry_owner_ = root.id();
  const float delay = static_cast<float>(std::max(0.0, expiry - toasts_.now()));
  engine_.call_later(root, delay, [this] {
    // Frames and toasts keep different clocks: the next publication sets a new call if the
    // toast is still showing by the toasts' clock.
    expiry_set_.reset();
    engine_.state_version().bump();
  });
}

}  // namespace tvremote
