/*
 * Checks the hand-written JSON of a snapshot against a reference. The test fills a snapshot with
 * awkward values, builds the same value with the JSON library and compares the two texts. The
 * reference uses ordered_json, which keeps keys in the order of insertion, so the key order
 * written here is part of what is checked.
 */
#include "web/snapshot.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tvremote {
namespace {

using nlohmann::ordered_json;

// The reference for one object. A field added to the written JSON has to be added here at the same
// place.
ordered_json object_value(const ObjectView& object) {
  // Takes a pointer to the member to read, so that value, min and max share one rule: all three
  // are null for an object without a slider.
  const auto slider_part = [&](float SliderView::*part) {
    return object.slider ? ordered_json((*object.slider).*part) : ordered_json(nullptr);
  };
  return {
      {"name", object.name},
      {"kind", kind_name(object.kind)},
      {"shown", object.shown},
      {"visible", object.visible},
      {"clickable", object.clickable},
      {"text", object.text ? ordered_json(*object.text) : ordered_json(nullptr)},
      {"value", slider_part(&SliderView::value)},
      {"min", slider_part(&SliderView::min)},
      {"max", slider_part(&SliderView::max)},
      {"highlight", object.highlight},
      {"parent", object.parent ? ordered_json(*object.parent) : ordered_json(nullptr)},
      {"covered_by", object.covered_by ? ordered_json(*object.covered_by) : ordered_json(nullptr)}};
}

// The text is written directly for speed; it must be what the JSON library would write for the
// same value, byte for byte, texts that need escaping and bytes that are not UTF-8 included.
TEST(SnapshotJsonTest, IsWhatTheJsonLibraryWritesForTheSameValue) {
  Snapshot snapshot;
  snapshot.version = 41;
  snapshot.scene = "main";
  snapshot.vibrations = 2;
  // Already JSON text: it must appear in the output as an object, not as a quoted string.
  snapshot.doors = R"({"mqtt":{"link":"connected"}})";
  const auto view = [](std::string name, ObjectKind kind) {
    ObjectView object;
    object.name = std::move(name);
    object.kind = kind;
    // Only the root goes without a parent, which covers the null case of that field.
    if (object.name != "main") object.parent = "main";
    return object;
  };
  const ObjectView root = view("main", ObjectKind::Object);
  ObjectView label = view("title", ObjectKind::Label);
  label.text = "say \"hi\"\\\n\t\x01 <color=#FF5722>71</color> ✓ 📺";
  ObjectView broken = view("broken", ObjectKind::Label);
  // Four kinds of bad UTF-8: ff, which occurs nowhere in it; c3, which wants a continuation byte
  // but meets "("; ed a0 80, an encoded surrogate; and f4 90 80 80, beyond U+10FFFF. The letters
  // between them show where each replacement has to end.
  broken.text = "a\xff\xc3(b\xed\xa0\x80z\xf4\x90\x80\x80";
  ObjectView bar = view("bar", ObjectKind::Slider);
  bar.shown = false;
  bar.visible = false;
  // 0.1f has no exact binary form: widened to double, as the library holds it, it is written
  // 0.10000000149011612. The direct writer must produce the same digits.
  bar.slider = SliderView{0.1f, -1.0f, 2.5f};
  ObjectView key = view("powerBtn", ObjectKind::Button);
  key.clickable = true;
  key.highlight = true;
  key.covered_by = "settingPanel";
  snapshot.objects = {root, label, broken, bar, key};
  snapshot.toasts = {{3, "IR Sensor NOT AVAILABLE ", 2.0f}, {4, "Long", 3.5f}};
  snapshot.overlays = {{{"id", "ad-1"}, {"kind", "interstitial"}, {"text", "x\x80"}}};

  ordered_json objects = ordered_json::array();
  for (const ObjectView& object : snapshot.objects) objects.push_back(object_value(object));
  ordered_json toasts = ordered_json::array();
  for (const ToastView& toast : snapshot.toasts) {
    toasts.push_back(
        {{"id", toast.id}, {"text", toast.text}, {"duration", toast.duration_seconds}});
  }
  const ordered_json expected = {{"version", 41},
                                 {"scene", "main"},
                                 {"objects", objects},
                                 {"toasts", toasts},
                                 {"overlays", ordered_json::array({snapshot.overlays[0]})},
                                 {"doors", {{"mqtt", {{"link", "connected"}}}}},
                                 {"vibrations", 2},
                                 {"quit", false}};
  // The library's own dump() throws on invalid UTF-8 by default, so the reference text comes from
  // dump_json.
  EXPECT_EQ(snapshot_json(snapshot), dump_json(expected));
  // With nothing set, the lists are empty and doors is an empty object; no key is left out or
  // null.
  EXPECT_EQ(
      snapshot_json(Snapshot{}),
      R"({"version":0,"scene":"","objects":[],"toasts":[],"overlays":[],"doors":{},"vibrations":0,)"
      R"("quit":false})");
}

}  // namespace
}  // namespace tvremote
