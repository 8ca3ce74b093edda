#pragma once

#include <toml++/toml.h>

#include <functional>
#include <string_view>

#include "platform/expected.hpp"
#include "runtime/sim/sim_store_settings.hpp"

namespace tvremote {

// The configuration's error for `key` (its dotted path): says which file and what is wrong.
using ConfigFail = std::function<Error(std::string_view key, std::string_view problem)>;

// Whether [sim.NAME] is one of the store's tables: [sim.review] or [sim.update].
bool is_store_sim_table(std::string_view name);
// [sim.review] or [sim.update], as `name` says: how the simulated store services answer.
Expected<void> read_store_sim_table(std::string_view name, const toml::node& node,
                                    const ConfigFail& fail, StoreSimSettings& settings);

}  // namespace tvremote
