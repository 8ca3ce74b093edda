#pragma once

#include <toml++/toml.h>

#include <functional>
#include <optional>
#include <string_view>

#include "app/scenes/scene_values.hpp"
#include "platform/expected.hpp"
#include "runtime/sim/sim_store_settings.hpp"

namespace tvremote {

// The configuration's error for `key` (its dotted path): says which file and what is wrong.
using ConfigFail = std::function<Error(std::string_view key, std::string_view problem)>;

// Whether [sim.NAME] is one of the store's tables: [sim.review] or [sim.update].
bool is_store_sim_table(std::string_view name);
// [sim.review] or [sim.update], as `name` says: how the simulated store services answer.
std::optional<Error> read_store_sim_table(std::string_view name, const toml::node& node,
                                          const ConfigFail& fail, StoreSimSettings& settings);
// The [sim] table, whose every key must be one of the store's tables.
std::optional<Error> read_store_sim(const toml::table& sim, const ConfigFail& fail,
                                    StoreSimSettings& settings);

// [InAppReviewMy]: startAtStart.
std::optional<Error> read_review_values(const toml::table& table, const ConfigFail& fail,
                                        SceneValues& values);

}  // namespace tvremote
