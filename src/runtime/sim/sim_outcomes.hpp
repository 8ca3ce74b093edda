#pragma once

#include <map>
#include <random>
#include <utility>

#include "runtime/sim/sim_settings.hpp"

namespace tvremote {

// Decides how each simulated load ends and how long things take. Main thread only.
class SimOutcomes {
 public:
  explicit SimOutcomes(const SimSettings& settings);

  // Whether a load of this kind starting at `now` (the host's time) fills: none while the
  // kind's pacing since its last shown ad runs; fills of 0 and 1 are certain and draw nothing,
  // so the seeded draws of the others do not depend on them.
  bool fills(SimNetwork network, SimFormat format, double now);
  // An ad of this kind was shown at `now`; its pacing starts.
  void shown(SimNetwork network, SimFormat format, double now);
  double latency_seconds(SimNetwork network, SimFormat format) const;
  double reward_after_seconds(SimNetwork network, SimFormat format) const;

 private:
  SimSettings settings_;
  std::mt19937_64 draws_;
  std::map<std::pair<SimNetwork, SimFormat>, double> last_shown_;
};

}  // namespace tvremote
