#include "web/snapshot.hpp"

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
    case ObjectKind::Object:
      break;
  }
  return "object";
}

namespace {

nlohmann::ordered_json optional_json(const auto& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json object_json(const ObjectView& object) {
  return {
      {"name", object.name},
      {"kind", kind_name(object.kind)},
      {"shown", object.shown},
      {"visible", object.visible},
      {"clickable", object.clickable},
      {"text", optional_json(object.text)},
      {"value", object.slider ? nlohmann::ordered_json(object.slider->value)
                              : nlohmann::ordered_json(nullptr)},
      {"min", object.slider ? nlohmann::ordered_json(object.slider->min)
                            : nlohmann::ordered_json(nullptr)},
      {"max", object.slider ? nlohmann::ordered_json(object.slider->max)
                            : nlohmann::ordered_json(nullptr)},
      {"highlight", object.highlight},
      {"parent", optional_json(object.parent)},
  };
}

}  // namespace

nlohmann::ordered_json to_json(const Snapshot& snapshot) {
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  for (const ObjectView& object : snapshot.objects) objects.push_back(object_json(object));
  nlohmann::ordered_json toasts = nlohmann::ordered_json::array();
  for (const ToastView& toast : snapshot.toasts) {
    toasts.push_back(
        {{"id", toast.id}, {"text", toast.text}, {"duration", toast.duration_seconds}});
  }
  nlohmann::ordered_json overlays = nlohmann::ordered_json::array();
  for (const OverlayView& overlay : snapshot.overlays) overlays.push_back(overlay);
  return {
      {"version", snapshot.version},     {"scene", snapshot.scene},
      {"objects", std::move(objects)},   {"toasts", std::move(toasts)},
      {"overlays", std::move(overlays)}, {"vibrations", snapshot.vibrations},
      {"quit", snapshot.quit},
  };
}

std::string dump_json(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tvremote
