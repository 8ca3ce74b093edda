#include "runtime/engine/tap_reach.hpp"

#include "runtime/engine/scene_tree.hpp"

namespace tvremote {

TapReach::TapReach(const SceneTree& tree, const ScreenLayers& layers) : layers_(layers) {
  // Gathered whatever the layers: they are read at each question, so the panels stay true
  // while layers open and close.
  tree.for_each([this](RuntimeObject& object) {
    if (object.kind() != ObjectKind::Panel || !object.visible()) return;
    panel_index_.emplace(object.id(), panels_.size());
    panels_.push_back(&object);
  });
  // Asked for every object at each snapshot: answered once here.
  tree.for_each(
      [this](RuntimeObject& object) { covers_.emplace(object.id(), panel_over(object)); });
}

const std::string* TapReach::covered_by(const SceneObject& object) const {
  if (const std::string* top = layers_.top()) return top;
  const auto known = covers_.find(object.id());
  return known != covers_.end() ? known->second : panel_over(object);
}

const std::string* TapReach::panel_over(const SceneObject& object) const {
  // Only the panels above the innermost one that holds the object (or is it) can cover it.
  std::size_t lowest_above = 0;
  for (const SceneObject* holder = &object; holder != nullptr; holder = holder->parent()) {
    const auto found = panel_index_.find(holder->id());
    if (found != panel_index_.end()) {
      lowest_above = found->second + 1;
      break;
    }
  }
  for (std::size_t i = panels_.size(); i > lowest_above; --i) {
    const RuntimeObject& panel = *panels_[i - 1];
    if (!panel.leaves_uncovered(object)) return &panel.name();
  }
  return nullptr;
}

}  // namespace tvremote
