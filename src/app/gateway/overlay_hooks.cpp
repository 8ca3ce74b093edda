/*
 * Builds OverlayHooks in two ways: over one OverlayList held by reference, or over several owners'
 * hooks merged behind a single pair of functions.
 */
#include "app/gateway/overlay_hooks.hpp"

#include <memory>
#include <utility>

namespace tvremote {

OverlayHooks join_overlay_hooks(std::vector<OverlayHooks> owners) {
  // Both lambdas hold this one vector, so the owners' hooks live as long as any copy of either
  // function.
  auto shared = std::make_shared<const std::vector<OverlayHooks>>(std::move(owners));
  return OverlayHooks{
      .list =
          [shared] {
            std::vector<OverlayView> views;
            for (const OverlayHooks& owner : *shared) {
              if (!owner.list) continue;
              for (OverlayView& view : owner.list()) views.push_back(std::move(view));
            }
            return views;
          },
      .act =
          [shared](const std::string& id, OverlayAction action) {
            for (const OverlayHooks& owner : *shared) {
              if (!owner.act) continue;
              const OverlayOutcome outcome = owner.act(id, action);
              // An owner that knows the id ends the search, whatever its outcome; UnknownOverlay
              // alone passes the action on.
              if (outcome != OverlayOutcome::UnknownOverlay) return outcome;
            }
            return OverlayOutcome::UnknownOverlay;
          },
  };
}

OverlayHooks overlay_list_hooks(OverlayList& list) {
  return OverlayHooks{
      .list = [&list] { return list.list(); },
      .act = [&list](const std::string& id, OverlayAction action) { return list.act(id, action); },
  };
}

}  // namespace tvremote
