/*
 * Keeps the open overlays in order and mirrors each one as a screen layer when there are layers.
 * The layer's back action and the user's close both go through act(), so they have the same
 * effect.
 */
#include "runtime/engine/overlay_list.hpp"

#include <algorithm>
#include <utility>

namespace tvremote {

std::string OverlayList::add(nlohmann::ordered_json fields, std::function<void()> on_close) {
  std::string id = prefix_ + "-" + std::to_string(next_id_++);
  nlohmann::ordered_json view = {{"id", id}};
  // The id is already in the object, so it stays first; a field named "id" would replace its
  // value.
  for (auto& [key, value] : fields.items()) view[key] = std::move(value);
  entries_.push_back(Entry{id, std::move(view), std::move(on_close)});
  if (ScreenLayers* cover = layers()) {
    cover->open(id, [this, id] { act(id, OverlayAction::Close); });
  }
  if (changed_) changed_();
  return id;
}

std::vector<nlohmann::ordered_json> OverlayList::list() const {
  std::vector<nlohmann::ordered_json> views;
  views.reserve(entries_.size());
  for (const Entry& entry : entries_) views.push_back(entry.view);
  return views;
}

OverlayOutcome OverlayList::act(const std::string& id, OverlayAction action) {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) { return entry.id == id; });
  if (found == entries_.end()) return OverlayOutcome::UnknownOverlay;
  if (action == OverlayAction::Click) return OverlayOutcome::Done;
  // Taken out before the entry is erased and run last, when the list is consistent again, so the
  // action may itself add or close overlays.
  std::function<void()> on_close = std::move(found->on_close);
  if (ScreenLayers* cover = layers()) cover->close(id);
  entries_.erase(found);
  if (changed_) changed_();
  if (on_close) on_close();
  return OverlayOutcome::Done;
}

}  // namespace tvremote
