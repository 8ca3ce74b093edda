#pragma once

#include <random>

#include "runtime/sim/sim_settings.hpp"

namespace tvremote {

// Decides how each simulated load ends and how long things take. Main thread only.
class SimOutcomes {
 public:
  explicit SimOutcomes(const SimSettings& settings);

  // Whether the next load of this kind fills: fills of 0 and 1 are certain and draw nothing,
  // so the seeded draws of the others do not depend on them.
  bool fills(SimNetwork network, SimFormat format);
  double latency_seconds(SimNetwork network, SimFormat format) const;
  double reward_after_seconds(SimNetwork network, SimFormat format) const;

 private:
  SimSettings settings_;
  std::mt19937_64 draws_;
};

}  // namespace tvremote
