/*
 * Binds the overlay hooks to the runtime's board by bare pointer, so the hooks must not be called
 * after the runtime ends.
 */
#include "app/ad_overlays.hpp"

namespace tvremote {

OverlayHooks ad_overlay_hooks(AppRuntime& runtime) {
  SimOverlayBoard* board = runtime.overlay_board();
  if (board == nullptr) return {};
  return OverlayHooks{
      .list = [board] { return board->list(); },
      .act = [board](const std::string& id,
                     OverlayAction action) { return board->act(id, action); },
  };
}

}  // namespace tvremote
