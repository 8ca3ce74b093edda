/*
 * Holds the overlays on screen and passes the user's close and click to the actions they came
 * with. The board runs those actions but does not remove an overlay by itself; the owner's action
 * calls remove. Full-screen ads are also opened as layers on the host, so both routes lead to the
 * same close action. Countdowns are worked out from the host's clock when the list is asked for.
 */
#include "runtime/sim/sim_overlay_board.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tvremote {
namespace {

std::string_view position_name(SimOverlayPosition position) {
  switch (position) {
    case SimOverlayPosition::Full:
      return "full";
    case SimOverlayPosition::Bottom:
      return "bottom";
    case SimOverlayPosition::Top:
      break;
  }
  return "top";
}

}  // namespace

std::string SimOverlayBoard::add(SimOverlayAd ad, SimOverlayActions actions) {
  Overlay overlay{.id = "ad-" + std::to_string(next_id_++),
                  .ad = std::move(ad),
                  .actions = std::move(actions),
                  .reward_due = std::nullopt,
                  .reward_earned = false};
  // Stored as a point in time, so the countdown needs no updating from frame to frame.
  if (overlay.ad.reward_after_s) overlay.reward_due = host_.now() + *overlay.ad.reward_after_s;
  // This and the close action are read before the overlay is moved into the vector and left empty.
  const bool full = overlay.ad.position == SimOverlayPosition::Full;
  std::function<void()> close = overlay.actions.close;
  overlays_.push_back(std::move(overlay));
  const std::string& id = overlays_.back().id;
  if (ScreenLayers* layers = host_.screen_layers(); layers != nullptr && full) {
    layers->open(id, std::move(close));
  }
  host_.screen_changed();
  return id;
}

void SimOverlayBoard::remove(const std::string& id) {
  const auto gone = std::remove_if(overlays_.begin(), overlays_.end(),
                                   [&id](const Overlay& overlay) { return overlay.id == id; });
  // An unknown id ends here, so removing twice does not report a second screen change.
  if (gone == overlays_.end()) return;
  if (ScreenLayers* layers = host_.screen_layers()) layers->close(id);
  overlays_.erase(gone, overlays_.end());
  host_.screen_changed();
}

void SimOverlayBoard::reward_earned(const std::string& id) {
  Overlay* overlay = find(id);
  // Repeats are ignored. This records the reward for the list and calls no reward handler.
  if (overlay == nullptr || overlay->reward_earned) return;
  overlay->reward_earned = true;
  host_.screen_changed();
}

std::vector<nlohmann::ordered_json> SimOverlayBoard::list() const {
  std::vector<nlohmann::ordered_json> shown;
  for (const Overlay& overlay : overlays_) {
    nlohmann::ordered_json view{
        {"id", overlay.id},
        {"kind", "ad"},
        {"network", sim_network_name(overlay.ad.network)},
        {"format", sim_format_name(overlay.ad.format)},
        {"unit", overlay.ad.unit},
        {"position", position_name(overlay.ad.position)},
    };
    if (overlay.reward_due) {
      // Rounded up: due at 30 with the clock at 12.4 leaves 17.6, listed as 18. A due time already
      // passed is held at 0.
      const double left = overlay.reward_earned ? 0.0 : *overlay.reward_due - host_.now();
      view["reward_in_s"] = static_cast<std::int64_t>(std::ceil(std::max(0.0, left)));
    }
    shown.push_back(std::move(view));
  }
  return shown;
}

OverlayOutcome SimOverlayBoard::act(const std::string& id, OverlayAction action) {
  Overlay* overlay = find(id);
  if (overlay == nullptr) return OverlayOutcome::UnknownOverlay;
  // A copy: the action usually takes its own overlay off the board.
  const std::function<void()> run =
      action == OverlayAction::Close ? overlay->actions.close : overlay->actions.click;
  // A missing close action is an answer of its own, while a click without an action still counts
  // as Done.
  if (action == OverlayAction::Close && !run) return OverlayOutcome::NotClosable;
  if (run) run();
  return OverlayOutcome::Done;
}

SimOverlayBoard::Overlay* SimOverlayBoard::find(const std::string& id) {
  const auto found = std::ranges::find(overlays_, id, &Overlay::id);
  // The pointer goes into the vector, so it holds until an overlay is added or removed.
  return found == overlays_.end() ? nullptr : &*found;
}

}  // namespace tvremote
