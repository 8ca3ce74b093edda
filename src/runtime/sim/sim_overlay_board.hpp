#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/overlay_actions.hpp"
#include "runtime/sim/sim_host.hpp"
#include "runtime/sim/sim_settings.hpp"

namespace tvremote {

enum class SimOverlayPosition { Full, Bottom, Top };

// One ad on screen, as the snapshot shows it.
struct SimOverlayAd {
  SimNetwork network = SimNetwork::Admob;
  SimFormat format = SimFormat::Interstitial;
  std::string unit;  // ad unit or placement id
  SimOverlayPosition position = SimOverlayPosition::Full;
  // Rewarded ads: seconds until the reward, from now.
  std::optional<double> reward_after_s;
};

// What the user's close and click do. An overlay without a close action (a banner) cannot be
// closed; one without a click action takes clicks and does nothing.
struct SimOverlayActions {
  std::function<void()> close;
  std::function<void()> click;
};

// The ads the simulated networks have on screen, in the order they appeared (the last is on
// top). Whoever adds an overlay removes it before its actions' captures go away. Every change
// tells the host that the screen changed. Main thread only.
//
// A full-screen ad is a layer over the screen while it is open (see ScreenLayers): the back
// key closes it as its close button does.
class SimOverlayBoard final {
 public:
  explicit SimOverlayBoard(SimHost& host) : host_(host) {}

  // Returns the new overlay's id, unique for the run ("ad-1", "ad-2", …).
  std::string add(SimOverlayAd ad, SimOverlayActions actions);
  // Nothing happens for an id that is not on the board.
  void remove(const std::string& id);
  // The rewarded overlay's countdown has run out.
  void reward_earned(const std::string& id);

  // {"id", "kind": "ad", "network", "format", "unit", "position": "full|bottom|top"} and, for
  // rewarded ads, "reward_in_s": whole seconds left before the reward, 0 once earned.
  std::vector<nlohmann::ordered_json> list() const;
  // The user closes or clicks an overlay; its action runs at once.
  OverlayOutcome act(const std::string& id, OverlayAction action);

 private:
  struct Overlay {
    std::string id;
    SimOverlayAd ad;
    SimOverlayActions actions;
    std::optional<double> reward_due;  // the host's time
    bool reward_earned = false;
  };
  Overlay* find(const std::string& id);

  SimHost& host_;
  std::vector<Overlay> overlays_;
  std::uint64_t next_id_ = 1;
};

}  // namespace tvremote
