/*
 * Compares two snapshots and writes the difference as one JSON object for a page that holds the
 * older one. The layout numbers, or failing them the scene and the object tree, decide first
 * whether a difference can be told at all. After that, objects are compared by their index, while
 * toasts and overlays are matched by id. The list writer replays the removals and replacements it
 * is about to send, and sends the whole list when the replay does not end in the new order. Every
 * optional part writes its own leading comma, so the version and since must come first.
 */
#include "web/snapshot_change.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace tvremote {
namespace {

// The objects are the same tree: the same objects in the same places, whatever their fields.
bool same_tree(const std::vector<ObjectView>& before, const std::vector<ObjectView>& after) {
  return std::equal(before.begin(), before.end(), after.begin(), after.end(),
                    [](const ObjectView& a, const ObjectView& b) {
                      return a.name == b.name && a.kind == b.kind && a.parent == b.parent &&
                             a.clickable == b.clickable;
                    });
}

// What can differ between two views of one object in one layout.
bool same_state(const ObjectView& a, const ObjectView& b) {
  // Name, kind, parent and clickable are left out because equal layout numbers already promise
  // that they match.
  return a.shown == b.shown && a.visible == b.visible && a.highlight == b.highlight &&
         a.slider == b.slider && a.text == b.text && a.covered_by == b.covered_by;
}

// How toasts and overlays are named and written.
struct ToastItems {
  static std::uint64_t id(const ToastView& toast) { return toast.id; }
  static void write_id(JsonWriter& out, const ToastView& toast) { out.count(toast.id); }
  static void write(JsonWriter& out, const ToastView& toast) { write_toast(out, toast); }
};

struct OverlayItems {
  static const nlohmann::ordered_json& id(const OverlayView& overlay) {
    // Static because the function returns a reference. An overlay without an id gets this null
    // value as its id.
    static const nlohmann::ordered_json kNone;
    const auto found = overlay.find("id");
    return found == overlay.end() ? kNone : *found;
  }
  static void write_id(JsonWriter& out, const OverlayView& overlay) {
    out.raw(dump_json(id(overlay)));
  }
  static void write(JsonWriter& out, const OverlayView& overlay) { out.raw(dump_json(overlay)); }
};

template <class Item>
void write_items(JsonWriter& out, std::string_view name, const std::vector<const Item*>& items,
                 void (*write)(JsonWriter&, const Item&)) {
  // A part without items leaves no key behind, so the page sees just the lists that changed.
  if (items.empty()) return;
  out.raw(",");
  out.key(name);
  out.raw("[");
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.raw(",");
    write(out, *items[i]);
  }
  out.raw("]");
}

// Writes the change of one list of items with ids: those gone, and those new or changed; or the
// whole list when applying those to `before` would not give `after` in its order.
template <class Items, class Item>
void write_list_change(JsonWriter& out, std::string_view name, const std::vector<Item>& before,
                       const std::vector<Item>& after) {
  // Takes the list by non-const reference, so the iterator it returns can be used to overwrite the
  // item's place in `applied`.
  const auto find = [](auto& list, const Item& item) {
    return std::find_if(list.begin(), list.end(),
                        [&](const Item* other) { return Items::id(*other) == Items::id(item); });
  };
  std::vector<const Item*> after_items;
  // The lists hold pointers into `before` and `after`, so no text or JSON is copied; both vectors
  // must stay unchanged until the writing is done.
  after_items.reserve(after.size());
  for (const Item& item : after) after_items.push_back(&item);
  // Plays the page's own list: it starts as the survivors of `before` in their old order, then
  // takes each new or changed item as the page will.
  std::vector<const Item*> applied;
  std::vector<const Item*> gone;
  for (const Item& item : before) {
    (find(after_items, item) == after_items.end() ? gone : applied).push_back(&item);
  }
  std::vector<const Item*> set;
  for (const Item& item : after) {
    const auto place = find(applied, item);
    // With ids [1, 2] before and [2, 3] after, 1 is gone, 2 stays and 3 is appended, which gives
    // [2, 3]. With [3, 2] after, the replay still ends as [2, 3], so the whole list is sent.
    if (place == applied.end()) {
      applied.push_back(&item);
      set.push_back(&item);
    } else if (!(**place == item)) {
      *place = &item;
      set.push_back(&item);
    }
  }
  // Compares whole values, not just ids. Two new items with one id fail here as well: they take a
  // single place in `applied`, so the lengths differ.
  const bool in_order =
      std::equal(applied.begin(), applied.end(), after_items.begin(), after_items.end(),
                 [](const Item* a, const Item* b) { return *a == *b; });
  if (!in_order) {
    // Never empty: an empty `after` is every item gone, which is in order.
    write_items(out, name, after_items, &Items::write);
    return;
  }
  write_items(out, std::string(name) + "_gone", gone, &Items::write_id);
  write_items(out, std::string(name) + "_set", set, &Items::write);
}

}  // namespace

std::optional<std::string> change_json(const Snapshot& before, const Snapshot& after) {
  // Zero means that no layout is known, so two zeros prove nothing and the trees are compared
  // instead.
  const bool same_layout = before.layout != 0 && before.layout == after.layout;
  // Matching trees also have the same number of objects, which the loop below relies on when it
  // indexes both lists with one counter.
  if (!same_layout && (before.scene != after.scene || !same_tree(before.objects, after.objects))) {
    return std::nullopt;
  }
  JsonWriter out;
  out.raw("{");
  out.key("version");
  out.count(after.version);
  out.raw(",");
  out.key("since");
  out.count(before.version);
  bool any_object = false;
  for (std::size_t i = 0; i < after.objects.size(); ++i) {
    if (same_layout ? same_state(before.objects[i], after.objects[i])
                    : before.objects[i] == after.objects[i]) {
      continue;
    }
    // The first changed object opens the array as well as its own pair. Changes at places 2 and 5
    // give "objects":[[2,{…}],[5,{…}]].
    out.raw(any_object ? ",[" : ",\"objects\":[[");
    any_object = true;
    out.count(i);
    out.raw(",");
    write_object(out, after.objects[i]);
    out.raw("]");
  }
  if (any_object) out.raw("]");
  write_list_change<ToastItems>(out, "toasts", before.toasts, after.toasts);
  write_list_change<OverlayItems>(out, "overlays", before.overlays, after.overlays);
  if (before.doors != after.doors) {
    out.raw(",");
    out.key("doors");
    // No doors is an empty string, which is not a JSON value, so an empty object stands for it.
    out.raw(after.doors.empty() ? "{}" : after.doors);
  }
  if (before.vibrations != after.vibrations) {
    out.raw(",");
    out.key("vibrations");
    out.count(after.vibrations);
  }
  if (before.quit != after.quit) {
    out.raw(",");
    out.key("quit");
    out.boolean(after.quit);
  }
  out.raw("}");
  // A member of a local object is not moved from by a plain return, so the move is spelled out to
  // avoid copying the text.
  return std::move(out.text);
}

}  // namespace tvremote
