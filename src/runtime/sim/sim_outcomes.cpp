/*
 * Answers from the settings, a seeded generator and the time each kind of ad was last shown.
 */
#include "runtime/sim/sim_outcomes.hpp"

namespace tvremote {
namespace {

std::uint64_t seed_of(const SimSettings& settings) {
  // A configured seed makes the draws repeatable; otherwise two entropy values fill the high and
  // low 32 bits.
  if (settings.seed) return *settings.seed;
  std::random_device entropy;
  return (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
}

}  // namespace

SimOutcomes::SimOutcomes(const SimSettings& settings)
    : settings_(settings), draws_(seed_of(settings)) {}

bool SimOutcomes::fills(SimNetwork network, SimFormat format, double now) {
  const auto last = last_shown_.find({network, format});
  // A kind not yet shown has no entry and no wait. Shown at 100 with a pacing of 30, it cannot
  // fill at 129 but may at 130.
  if (last != last_shown_.end() && now < last->second + settings_.at(network, format).pacing_s) {
    return false;
  }
  const double fill = settings_.at(network, format).fill;
  if (fill <= 0.0) return false;
  if (fill >= 1.0) return true;
  return std::bernoulli_distribution(fill)(draws_);
}

void SimOutcomes::shown(SimNetwork network, SimFormat format, double now) {
  last_shown_[{network, format}] = now;
}

double SimOutcomes::latency_seconds(SimNetwork network, SimFormat format) const {
  // Dividing by 1000.0 keeps the fraction: 250 gives 0.25.
  return settings_.at(network, format).latency_ms / 1000.0;
}

double SimOutcomes::reward_after_seconds(SimNetwork network, SimFormat format) const {
  return settings_.at(network, format).reward_after_s;
}

}  // namespace tvremote
