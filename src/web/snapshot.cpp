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
    case ObjectKind::Object:
      break;
  }
  return "object";
}

namespace {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      more = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      more = 2;
      if (byte == 0xE0) low = 0xA0;
      if (byte == 0xED) high = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      more = 3;
      if (byte == 0xF0) low = 0x90;
      if (byte == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i <= more) return false;
    for (std::size_t k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += more + 1;
  }
  return true;
}

// The escape of a byte that JSON does not allow as it is in a string.
std::string escaped(unsigned char c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      break;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  return std::string("\\u00") + kHex[c >> 4] + kHex[c & 0x0f];
}

// Writes the snapshot's JSON straight into one string: it is made at every change, and building
// a JSON value of every object first would cost more than all the rest of a tap.
class SnapshotWriter {
 public:
  std::string text;

  void raw(std::string_view part) { text += part; }
  void key(std::string_view name) {
    text += '"';
    text += name;
    text += "\":";
  }
  void string(std::string_view value) {
    // Rare text that is not UTF-8 goes the general way, whose replacement of bad bytes it keeps.
    if (!is_utf8(value)) {
      text += dump_json(nlohmann::ordered_json(value));
      return;
    }
    text += '"';
    std::size_t plain = 0;  // the start of the run of bytes that need no escape
    for (std::size_t i = 0; i < value.size(); ++i) {
      const auto c = static_cast<unsigned char>(value[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      text.append(value, plain, i - plain);
      plain = i + 1;
      text += escaped(c);
    }
    text.append(value, plain, value.size() - plain);
    text += '"';
  }
  void optional_string(const std::optional<std::string>& value) {
    if (value) {
      string(*value);
    } else {
      text += "null";
    }
  }
  void boolean(bool value) { text += value ? "true" : "false"; }
  void count(std::uint64_t value) { text += std::to_string(value); }
  // Numbers with a fraction are written as the JSON library writes them.
  void fraction(float value) { text += dump_json(nlohmann::ordered_json(value)); }
};

void write_object(SnapshotWriter& out, const ObjectView& object) {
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

}  // namespace

std::string snapshot_json(const Snapshot& snapshot) {
  SnapshotWriter out;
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
    const ToastView& toast = snapshot.toasts[i];
    out.raw(i > 0 ? ",{" : "{");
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
  out.raw("],");
  out.key("overlays");
  out.raw("[");
  for (std::size_t i = 0; i < snapshot.overlays.size(); ++i) {
    if (i > 0) out.raw(",");
    out.raw(dump_json(snapshot.overlays[i]));
  }
  out.raw("],");
  out.key("vibrations");
  out.count(snapshot.vibrations);
  out.raw(",");
  out.key("quit");
  out.boolean(snapshot.quit);
  out.raw("}");
  return std::move(out.text);
}

std::string dump_json(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tvremote
