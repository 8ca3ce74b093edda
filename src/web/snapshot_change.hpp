#pragma once

#include <optional>
#include <string>

#include "web/snapshot.hpp"

namespace tvremote {

// What changed from `before` to `after`, as the JSON of a "change" event that a page holding
// `before` applies to get `after`:
//
//   {"version": N, "since": M,
//    "objects": [[INDEX, OBJECT], …],           objects whose fields changed, by their place
//    "toasts_gone": [ID, …], "toasts_set": [TOAST, …],
//    "overlays_gone": [ID, …], "overlays_set": [OVERLAY, …],
//    "vibrations": N, "quit": true}
//
// Only what changed is there. A listed toast or overlay replaces the one with its id, or comes
// after the others when it is new. When a list changed in a way that this cannot say (a new
// order), the whole list comes instead ("toasts": […], "overlays": […]). Nothing when the scene
// or the tree of objects differs: the whole snapshot says that better.
std::optional<std::string> change_json(const Snapshot& before, const Snapshot& after);

}  // namespace tvremote
