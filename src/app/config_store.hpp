#pragma once

#include <toml++/toml.h>

#include <functional>
#include <optional>
#include <string_view>

#include "app/scene_values.hpp"
#include "platform/expected.hpp"
#include "runtime/sim_store_settings.hpp"

namespace tvremote {

// The configuration's error for `key` (its dotted path): says which file and what is wrong.
using ConfigFail = std::function<Error(std::string_view key, std::string_view problem)>;

// [sim.review] and [sim.update]: how the simulated store services answer. `sim` is the [sim]
// table; any other key in it is refused.
std::optional<Error> read_store_sim(const toml::table& sim, const ConfigFail& fail,
                                    StoreSimSettings& settings);

// [InAppReviewMy]: startAtStart.
std::optional<Error> read_review_values(const toml::table& table, const ConfigFail& fail,
                                        SceneValues& values);

}  // namespace tvremote
