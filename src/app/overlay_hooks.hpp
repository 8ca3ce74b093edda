#pragma once

#include <vector>

#include "app/app_runtime.hpp"
#include "app/engine_gateway.hpp"
#include "runtime/engine/overlay_list.hpp"

namespace tvremote {

// Several owners' overlays as one: the lists one after another, in the order given; an action
// goes to the first owner that knows the id.
OverlayHooks join_overlay_hooks(std::vector<OverlayHooks> owners);

// The overlays of one list, which must outlive the hooks.
OverlayHooks overlay_list_hooks(OverlayList& list);

// The app's own overlays: the store prompts, then the URLs waiting for a page to open them.
OverlayHooks app_overlay_hooks(AppRuntime& runtime);

}  // namespace tvremote
