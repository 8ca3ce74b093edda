#pragma once

#include <vector>

#include "runtime/engine/runtime_engine.hpp"
#include "runtime/java/toast_layer.hpp"
#include "web/snapshot.hpp"

namespace tvremote {

// Main thread only: what the screen shows now, the scene and the kept objects in tree order,
// with `overlays` drawn over it.
Snapshot build_snapshot(RuntimeEngine& engine, const ToastLayer& toasts,
                        std::vector<OverlayView> overlays = {});

// When the first of the snapshot's toasts goes off the screen, in the toast layer's time;
// infinity when it has none. A snapshot stays true until then or until the version moves.
double first_toast_expiry(const ToastLayer& toasts);

}  // namespace tvremote
