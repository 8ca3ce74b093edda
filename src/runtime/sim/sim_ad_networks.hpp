#pragma once

#include "runtime/engine/ad_networks.hpp"
#include "runtime/sim/sim_admob.hpp"
#include "runtime/sim/sim_audience_network.hpp"
#include "runtime/sim/sim_ironsource.hpp"
#include "runtime/sim/sim_outcomes.hpp"
#include "runtime/sim/sim_overlay_board.hpp"
#include "runtime/sim/sim_settings.hpp"

namespace tvremote {

// The app's own three ad networks with the screen their ads show on. Main thread only. The
// ad objects they hand out must be destroyed before them.
class SimAdNetworks final : public AdNetworks {
 public:
  SimAdNetworks(SimHost& host, const SimSettings& settings)
      : outcomes_(settings),
        board_(host),
        context_{host, board_, outcomes_},
        admob_(context_),
        audience_network_(context_),
        ironsource_(context_) {}

  AdmobSdk& admob() override { return admob_; }
  AudienceNetworkSdk& audience_network() override { return audience_network_; }
  IronSourceSdk& ironsource() override { return ironsource_; }
  SimOverlayBoard& board() { return board_; }

 private:
  SimOutcomes outcomes_;
  SimOverlayBoard board_;
  SimContext context_;
  SimAdmob admob_;
  SimAudienceNetwork audience_network_;
  SimIronSource ironsource_;
};

}  // namespace tvremote
