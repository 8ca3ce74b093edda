/*
 * Serializes a snapshot straight into one string through JsonWriter, without building a JSON tree
 * for the whole. The writing functions append to the same writer, and separators are written by
 * hand, so a new field needs its own comma. Overlays and doors are inserted as JSON text, while
 * names and texts go through the writer's string calls.
 */
#include "web/snapshot.hpp"

#include <utility>

namespace tvremote {

std::string_view kind_name(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Button:
      return "button";
    case ObjectKind::Label:
      return "label";
    case ObjectKind::Panel:
      return "panel";
    case ObjectKind::Slider:
      return "slider";
    // Leaves the switch for the shared return, which also covers a value outside the enumerators.
    case ObjectKind::Object:
      break;
  }
  return "object";
}

void write_object(JsonWriter& out, const ObjectView& object) {
  out.raw("{");
  out.key("name");
  out.string(object.name);
  out.raw(",");
  out.key("kind");
  out.string(kind_name(object.kind));
  out.raw(",");
  out.key("shown");
  out.boolean(object.shown);
  out.raw(",");
  out.key("visible");
  out.boolean(object.visible);
  out.raw(",");
  out.key("clickable");
  out.boolean(object.clickable);
  out.raw(",");
  out.key("text");
  out.optional_string(object.text);
  // Pairs each key with a member pointer, so one loop writes all three; an object without a slider
  // still gets the keys, as null.
  for (const auto& [name, part] :
       {std::pair{"value", &SliderView::value}, std::pair{"min", &SliderView::min},
        std::pair{"max", &SliderView::max}}) {
    out.raw(",");
    out.key(name);
    if (object.slider) {
      out.fraction((*object.slider).*part);
    } else {
      out.raw("null");
    }
  }
  out.raw(",");
  out.key("highlight");
  out.boolean(object.highlight);
  out.raw(",");
  out.key("parent");
  out.optional_string(object.parent);
  out.raw(",");
  out.key("covered_by");
  out.optional_string(object.covered_by);
  out.raw("}");
}

void write_toast(JsonWriter& out, const ToastView& toast) {
  out.raw("{");
  out.key("id");
  out.count(toast.id);
  out.raw(",");
  out.key("text");
  out.string(toast.text);
  out.raw(",");
  out.key("duration");
  out.fraction(toast.duration_seconds);
  out.raw("}");
}

std::string snapshot_json(const Snapshot& snapshot) {
  JsonWriter out;
  // A size estimate to spare reallocations, not a limit: 10 objects reserve 256 + 1920 = 2176
  // bytes, and longer text still grows the string.
  out.text.reserve(256 + 192 * snapshot.objects.size());
  out.raw("{");
  out.key("version");
  out.count(snapshot.version);
  out.raw(",");
  out.key("scene");
  out.string(snapshot.scene);
  out.raw(",");
  out.key("objects");
  out.raw("[");
  for (std::size_t i = 0; i < snapshot.objects.size(); ++i) {
    if (i > 0) out.raw(",");
    write_object(out, snapshot.objects[i]);
  }
  out.raw("],");
  out.key("toasts");
  out.raw("[");
  for (std::size_t i = 0; i < snapshot.toasts.size(); ++i) {
    if (i > 0) out.raw(",");
    write_toast(out, snapshot.toasts[i]);
  }
  out.raw("],");
  out.key("overlays");
  out.raw("[");
  for (std::size_t i = 0; i < snapshot.overlays.size(); ++i) {
    if (i > 0) out.raw(",");
    out.raw(dump_json(snapshot.overlays[i]));
  }
  out.raw("],");
  out.key("doors");
  // Already JSON text, so it goes in unquoted; an empty string would leave the key without a value
  // and break the document.
  out.raw(snapshot.doors.empty() ? "{}" : snapshot.doors);
  out.raw(",");
  out.key("vibrations");
  out.count(snapshot.vibrations);
  out.raw(",");
  out.key("quit");
  out.boolean(snapshot.quit);
  out.raw("}");
  // A member of a local is not moved implicitly on return, so without the move the whole text
  // would be copied.
  return std::move(out.text);
}

}  // namespace tvremote
