#include "app/gateway/snapshot_publisher.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/gateway/snapshot_builder.hpp"

namespace tvremote {

SnapshotPublisher::SnapshotPublisher(RuntimeEngine& engine, const ToastLayer& toasts,
                                     OverlayList overlays, SnapshotFeed& feed, SignalSource signals,
                                     DoorSource doors)
    : engine_(engine),
      toasts_(toasts),
      overlays_(std::move(overlays)),
      signals_(std::move(signals)),
      doors_(std::move(doors)),
      feed_(feed) {
  engine_.state_version().set_listener([this] { post_build(); });
  // The first build waits in the loop's queue until the loop starts.
  post_build();
}

SnapshotPublisher::~SnapshotPublisher() {
  engine_.state_version().set_listener({});
}

void SnapshotPublisher::post_build() {
  if (build_posted_.exchange(true)) return;
  // Each frame of an animation changes the screen: its build waits for the next frame slot, or
  // the builds would drive frames faster than the frame rate. An action that publishes its own
  // snapshot leaves this one nothing to do.
  engine_.post_for_next_frame([this] {
    // Cleared first: a change made while this one builds posts the next build.
    build_posted_ = false;
    publish();
  });
}

std::uint64_t SnapshotPublisher::publish() {
  if (published_ && *published_ == engine_.state_version().current()) return *published_;
  Snapshot snapshot =
      build_snapshot(engine_, toasts_, overlays_ ? overlays_() : std::vector<OverlayView>{});
  if (signals_) snapshot.signals = signals_();
  if (doors_) snapshot.doors = doors_();
  expire_toasts_later();
  const std::uint64_t version = snapshot.version;
  feed_.publish(std::move(snapshot));
  published_ = version;
  return version;
}

void SnapshotPublisher::publish_last() {
  engine_.state_version().set_listener({});
  engine_.state_version().bump();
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
