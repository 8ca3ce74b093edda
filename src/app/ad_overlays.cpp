#include "app/ad_overlays.hpp"

namespace tvremote {
namespace {

OverlayOutcome outcome_of(SimOverlayResult result) {
  switch (result) {
    case SimOverlayResult::Done:
      return OverlayOutcome::Done;
    case SimOverlayResult::Unknown:
      return OverlayOutcome::UnknownOverlay;
    case SimOverlayResult::NotClosable:
      break;
  }
  return OverlayOutcome::NotClosable;
}

}  // namespace

OverlayHooks ad_overlay_hooks(AppRuntime& runtime) {
  SimOverlayBoard* board = runtime.overlay_board();
  if (board == nullptr) return {};
  return OverlayHooks{
      .list = [board] { return board->list(); },
      .act =
          [board](const std::string& id, OverlayAction action) {
            return outcome_of(board->act(id, action == OverlayAction::Close
                                                 ? SimOverlayAction::Close
                                                 : SimOverlayAction::Click));
          },
  };
}

}  // namespace tvremote
