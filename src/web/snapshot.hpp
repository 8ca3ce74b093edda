#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene_object.hpp"
#include "web/json_writer.hpp"

namespace tvremote {

// What the screen shows at one moment, as the web page renders it.

struct SliderView {
  float value = 0;
  float min = 0;
  float max = 1;
  bool operator==(const SliderView&) const = default;
};

struct ObjectView {
  std::string name;
  ObjectKind kind = ObjectKind::Object;
  bool shown = true;                // the object's own flag
  bool visible = true;              // shown, and every parent shown
  bool clickable = false;           // a button, or an object given a button behaviour
  std::optional<std::string> text;  // labels: the text as set, colour markup included
  std::optional<SliderView> slider;
  bool highlight = false;  // an outline highlight that is switched on
  std::optional<std::string> parent;
  // What a tap on it lands on instead: a panel's name or an overlay's id; none: it is reached.
  std::optional<std::string> covered_by;

  bool operator==(const ObjectView&) const = default;
};

struct ToastView {
  std::uint64_t id = 0;
  std::string text;
  float duration_seconds = 0;
  bool operator==(const ToastView&) const = default;
};

// Something drawn over the screen (an ad, a banner, a store prompt), as its owner describes it:
// a JSON object with at least "id" (a string) and "kind".
using OverlayView = nlohmann::ordered_json;

// One signal that went to the IR emitter, as its JSON text for the page's monitor.
struct SignalEvent {
  std::uint64_t seq = 0;
  // Shared, so that a new list of the latest signals copies no text.
  std::shared_ptr<const std::string> json;
  // The Server-Sent Event that carries it, framed once for every stream (see signal_event).
  std::shared_ptr<const std::string> event;
};
// The latest signals, oldest first; shared and never changed once made.
using SignalLog = std::shared_ptr<const std::vector<SignalEvent>>;
// How many of the latest signals the IR monitor keeps, and the page shows.
inline constexpr std::size_t kMonitoredSignals = 50;

struct Snapshot {
  std::uint64_t version = 0;
  std::string scene;
  std::vector<ObjectView> objects;  // tree order: parents before children
  std::vector<ToastView> toasts;    // those on screen, oldest first
  std::vector<OverlayView> overlays;
  std::uint64_t vibrations = 0;
  bool quit = false;
  // The app's other front doors as a JSON object's text, e.g. {"mqtt":{"link":"connected",…}};
  // empty: none.
  std::string doors;
  // Not in the snapshot's JSON: event streams send each new one as a "signal" event.
  SignalLog signals;
  // Not in the JSON: the engine's layout number when it was taken. Two snapshots with the same
  // one (0 is none) have the same scene and the same objects in the same places, with the same
  // names, kinds, parents and buttons; only the objects' state can differ.
  std::uint64_t layout = 0;
};

// "button", "label", "panel", "slider", "object".
std::string_view kind_name(ObjectKind kind);

// The snapshot as one line of JSON.
std::string snapshot_json(const Snapshot& snapshot);
// One object, one toast, as the snapshot's JSON has them.
void write_object(JsonWriter& out, const ObjectView& object);
void write_toast(JsonWriter& out, const ToastView& toast);

}  // namespace tvremote
