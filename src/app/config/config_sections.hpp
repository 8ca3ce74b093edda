#pragma once

#include <toml++/toml.h>

#include <string_view>

#include "app/config/config_reader.hpp"
#include "app/scenes/ad_component_values.hpp"
#include "runtime/sim/sim_settings.hpp"

namespace tvremote {

// The configuration's sections for the ad components and the simulated ad networks. Each
// refuses an unknown key or a bad value with an error naming it, and then changes nothing
// more.

// [GameConstants], [GoogleAdmobAdMy], [AdmobServer], [AppOpenAdHelper]; `section` is one of them.
Expected<void> read_ad_section(const ConfigReader& reader, std::string_view section,
                               const toml::table& table, AdComponentValues& values);
// What no single key can say: the download needs an address when it is enabled.
Expected<void> check_ad_values(const ConfigReader& reader, const AdComponentValues& values);

inline constexpr std::string_view kSimSection = "sim";
// [sim] seed, and [sim.NETWORK.FORMAT] fill, latency_ms, reward_after_s.
Expected<void> read_sim_section(const ConfigReader& reader, const toml::table& table,
                                SimSettings& settings);

}  // namespace tvremote
