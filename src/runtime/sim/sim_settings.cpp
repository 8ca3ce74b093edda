/*
 * Gives the simulated networks and formats their text names and answers which pairs exist and
 * which networks time a reward, as plain functions without state.
 */
#include "runtime/sim/sim_settings.hpp"

namespace tvremote {

std::string_view sim_network_name(SimNetwork network) {
  switch (network) {
    case SimNetwork::Admob:
      return "admob";
    case SimNetwork::AudienceNetwork:
      return "audience_network";
    // Leaves the switch rather than returning, so the function still ends in a return for a value
    // outside the enumerators.
    case SimNetwork::IronSource:
      break;
  }
  return "ironsource";
}

std::string_view sim_format_name(SimFormat format) {
  switch (format) {
    case SimFormat::Interstitial:
      return "interstitial";
    case SimFormat::Rewarded:
      return "rewarded";
    case SimFormat::Banner:
      return "banner";
    case SimFormat::AppOpen:
      break;
  }
  return "app_open";
}

bool sim_network_has_format(SimNetwork network, SimFormat format) {
  return format != SimFormat::AppOpen || network == SimNetwork::Admob;
}

bool sim_network_times_reward(SimNetwork network) {
  return network != SimNetwork::AudienceNetwork;
}

}  // namespace tvremote
