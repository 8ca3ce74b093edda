#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/engine/runtime_object.hpp"
#include "runtime/engine/screen_layers.hpp"

namespace tvremote {

class SceneTree;

// What a tap can reach at one moment, as a phone's UI decides it: a layer over the screen (a
// full-screen ad, a store prompt) covers every object; otherwise each shown panel covers what
// lies under it, its background taking the taps. Panels lie over the objects outside them and
// over the panels before them in tree order, so a panel inside a panel lies over the rest of
// its parent. A panel leaves uncovered what the layout puts beside it (leave_uncovered).
// Valid until the tree changes (its objects, their shown flags, what panels leave uncovered);
// the layers are read as they are at each question. Main thread only.
class TapReach {
 public:
  TapReach(const SceneTree& tree, const ScreenLayers& layers);

  // The name of the panel, or the id of the layer, that a tap on `object` lands on instead;
  // null when the tap reaches it.
  const std::string* covered_by(const SceneObject& object) const;

 private:
  // The name of the panel that covers `object`; null: none does.
  const std::string* panel_over(const SceneObject& object) const;

  const ScreenLayers& layers_;
  // The visible panels, bottom first, and where each stands in that order.
  std::vector<const RuntimeObject*> panels_;
  std::unordered_map<ObjectId, std::size_t> panel_index_;
  // The panel over each object of the tree.
  std::unordered_map<ObjectId, const std::string*> covers_;
};

}  // namespace tvremote
