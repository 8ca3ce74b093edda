#pragma once

#include "app/app_runtime.hpp"
#include "app/gateway/overlay_hooks.hpp"

namespace tvremote {

// The app's own overlays: the simulated ads, the store prompts, then the URLs waiting for a page
// to open them.
OverlayHooks app_overlay_hooks(AppRuntime& runtime);

}  // namespace tvremote
