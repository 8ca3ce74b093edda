#pragma once

#include "app/app_runtime.hpp"
#include "app/gateway/engine_gateway.hpp"

namespace tvremote {

// The simulated ad networks' ads as the snapshot's overlays, closed and clicked through
// POST /api/overlay (a banner cannot be closed). No overlays when the runtime's networks are
// not the simulated ones.
OverlayHooks ad_overlay_hooks(AppRuntime& runtime);

}  // namespace tvremote
