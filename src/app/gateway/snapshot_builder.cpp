/*
 * Turns the live scene, its toasts and the given overlays into a plain Snapshot, and works out
 * when its toasts make it out of date. build_snapshot marks what covers each overlay, reads the
 * version, then walks the scene with view_of making one view per object. The signals and doors are
 * left for the caller to fill in.
 */
#include "app/gateway/snapshot_builder.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace tvremote {
namespace {

ObjectView view_of(SceneObject& object, const TapReach& reach) {
  ObjectView view;
  view.name = object.name();
  view.kind = object.kind();
  view.shown = object.shown();
  view.visible = object.visible();
  view.clickable = object.button() != nullptr;
  if (const TextLabel* label = object.label()) view.text = label->text();
  if (const Slider* slider = object.slider()) {
    view.slider = SliderView{slider->value(), slider->min(), slider->max()};
  }
  if (const OutlineHighlight* highlight = object.highlight()) view.highlight = highlight->enabled();
  if (const SceneObject* parent = object.parent()) view.parent = parent->name();
  if (const std::string* cover = reach.covered_by(object)) {
    view.covered_by = *cover;
  }
  return view;
}

}  // namespace

Snapshot build_snapshot(RuntimeEngine& engine, const ToastLayer& toasts,
                        std::vector<OverlayView> overlays) {
  Snapshot snapshot;
  for (OverlayView& overlay : overlays) {
    const std::string* above = engine.screen_layers().above(overlay.value("id", ""));
    // An overlay with nothing above it still gets the key, as a JSON null.
    overlay["covered_by"] = above != nullptr ? nlohmann::ordered_json(*above) : nullptr;
  }
  snapshot.overlays = std::move(overlays);
  // Read first: a change made while the rest is read bumps it past this, so the snapshot is
  // never taken for newer than it is.
  snapshot.version = engine.state_version().current();
  snapshot.scene = engine.scene_name();
  snapshot.layout = engine.tree_layout();
  const TapReach& reach = engine.tap_reach();
  snapshot.objects.reserve(engine.object_count());
  engine.for_each_object(
      [&](SceneObject& object) { snapshot.objects.push_back(view_of(object, reach)); });
  for (const ShownToast& toast : toasts.showing()) {
    snapshot.toasts.push_back(ToastView{toast.id, toast.text, toast.duration_seconds});
  }
  snapshot.vibrations = engine.vibration_count();
  snapshot.quit = engine.quit_requested();
  return snapshot;
}

double first_toast_expiry(const ToastLayer& toasts) {
  // Infinity survives std::min when no toast shows. Toasts shown at 10 s for 3.5 s and at 12 s for
  // 1 s end at 13.5 and 13, so the result is 13.
  double expiry = std::numeric_limits<double>::infinity();
  for (const ShownToast& toast : toasts.showing()) {
    expiry = std::min(expiry, toast.shown_at + toast.duration_seconds);
  }
  return expiry;
}

}  // namespace tvremote
