#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/overlay_actions.hpp"
#include "runtime/engine/overlay_list.hpp"
#include "web/snapshot.hpp"

namespace tvremote {

// What is drawn over the screen, and what a close or a click on it does. Main thread only; a
// missing function means there are no overlays. Their owner moves the state version whenever
// the list changes, as for every other change of the screen.
struct OverlayHooks {
  std::function<std::vector<OverlayView>()> list;
  std::function<OverlayOutcome(const std::string& id, OverlayAction action)> act;
};

// Several owners' overlays as one: the lists one after another, in the order given; an action
// goes to the first owner that knows the id.
OverlayHooks join_overlay_hooks(std::vector<OverlayHooks> owners);

// The overlays of one list, which must outlive the hooks.
OverlayHooks overlay_list_hooks(OverlayList& list);

}  // namespace tvremote
