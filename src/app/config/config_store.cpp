/*
 * Reads the simulated store's tables and [InAppReviewMy] into their settings. Each reader walks
 * its table, builds the dotted key for messages, and stores a value only after its type and range
 * are checked. Integers go through whole_number, whose bounds keep the enum casts that follow
 * within the listed codes. read_store_sim handles a whole [sim] table, while read_store_sim_table
 * handles one table whose name has been tested with is_store_sim_table. The first error ends the
 * reading, and values stored before it stay.
 */
#include "app/config/config_store.hpp"

#include <cstdint>
#include <string>

namespace tvremote {
namespace {

// Both bounds are inclusive and are compared in 64 bits; they must themselves fit 32 bits for the
// final cast to keep the value. A real number such as 2.0 is not an integer node and is refused.
// `meaning` goes in brackets at the end of the message, so a launch_error of 4 is answered with
// the range 0 to 3 and what each code stands for.
Expected<std::int32_t> whole_number(const toml::node& node, std::string_view key,
                                    std::int64_t lowest, std::int64_t highest,
                                    std::string_view meaning, const ConfigFail& fail) {
  const auto* number = node.as_integer();
  if (number == nullptr || number->get() < lowest || number->get() > highest) {
    return fail(key, "must be a whole number from " + std::to_string(lowest) + " to " +
                         std::to_string(highest) + " (" + std::string(meaning) + ")");
  }
  return static_cast<std::int32_t>(number->get());
}

// These texts only explain the numbers in messages. The bounds that enforce them are given
// separately in the calls to whole_number, so a new code needs both changed.
constexpr std::string_view kReviewErrors =
    "0 no error, 1 ErrorRequestingFlow, 2 ErrorLaunchingFlow, 3 PlayStoreNotFound";
constexpr std::string_view kUpdateErrors =
    "an update error code: 0 NoError, 1 NoErrorPartiallyAllowed, 2 ErrorUnknown, "
    "3 ErrorApiNotAvailable, … 13 ErrorAppNotOwned";
constexpr std::string_view kAvailability =
    "0 undetermined, 1 no update, 2 update available, 3 an update of the app's own in progress";
constexpr std::string_view kLatency = "milliseconds";

// Shared by both tables; latency_ms keeps its old value when the node is refused.
std::optional<Error> read_latency(const toml::node& node, std::string_view key,
                                  const ConfigFail& fail, int& latency_ms) {
  const Expected<std::int32_t> value =
      whole_number(node, key, 0, kLongestStoreLatencyMs, kLatency, fail);
  if (!value) return Error{value.error()};
  latency_ms = *value;
  return std::nullopt;
}

std::optional<Error> read_review(const toml::table& table, const ConfigFail& fail,
                                 ReviewSimSettings& settings) {
  for (const auto& [name, node] : table) {
    const std::string key = "sim.review." + std::string(name.str());
    if (name == "latency_ms") {
      if (std::optional<Error> error = read_latency(node, key, fail, settings.latency_ms)) {
        return error;
      }
      continue;
    }
    // Choosing the field first lets both error keys share one range check and one cast, and null
    // stands for an unknown key.
    ReviewErrorCode* field = name == "request_error"  ? &settings.request_error
                             : name == "launch_error" ? &settings.launch_error
                                                      : nullptr;
    if (field == nullptr) {
      return fail(key, "unknown key (known: request_error, launch_error, latency_ms)");
    }
    const Expected<std::int32_t> code = whole_number(node, key, 0, 3, kReviewErrors, fail);
    if (!code) return Error{code.error()};
    *field = static_cast<ReviewErrorCode>(*code);
  }
  return std::nullopt;
}

std::optional<Error> read_update(const toml::table& table, const ConfigFail& fail,
                                 UpdateSimSettings& settings) {
  for (const auto& [name, node] : table) {
    const std::string key = "sim.update." + std::string(name.str());
    if (name == "latency_ms") {
      if (std::optional<Error> error = read_latency(node, key, fail, settings.latency_ms)) {
        return error;
      }
    } else if (name == "availability") {
      const Expected<std::int32_t> value = whole_number(node, key, 0, 3, kAvailability, fail);
      if (!value) return Error{value.error()};
      settings.availability = static_cast<UpdateAvailability>(*value);
    } else if (name == "request_error") {
      const Expected<std::int32_t> value = whole_number(node, key, 0, 13, kUpdateErrors, fail);
      if (!value) return Error{value.error()};
      settings.request_error = static_cast<UpdateErrorCode>(*value);
    } else {
      return fail(key, "unknown key (known: availability, request_error, latency_ms)");
    }
  }
  return std::nullopt;
}

}  // namespace

bool is_store_sim_table(std::string_view name) {
  return name == "review" || name == "update";
}

// Any name other than "review" is read as the update table, so the caller must have tested the
// name first. The key is built before the type check, so `review = 1` under [sim] gives "must be a
// table ([sim.review])".
std::optional<Error> read_store_sim_table(std::string_view name, const toml::node& node,
                                          const ConfigFail& fail, StoreSimSettings& settings) {
  const std::string key = "sim." + std::string(name);
  const toml::table* table = node.as_table();
  if (table == nullptr) return fail(key, "must be a table ([" + key + "])");
  return name == "review" ? read_review(*table, fail, settings.review)
                          : read_update(*table, fail, settings.update);
}

std::optional<Error> read_store_sim(const toml::table& sim, const ConfigFail& fail,
                                    StoreSimSettings& settings) {
  for (const auto& [name, node] : sim) {
    // Must come before the call below, which would take a misspelt name for the update table.
    if (!is_store_sim_table(name.str())) {
      return fail("sim." + std::string(name.str()),
                  "unknown key (known: [sim.review], [sim.update])");
    }
    if (std::optional<Error> error = read_store_sim_table(name.str(), node, fail, settings)) {
      return error;
    }
  }
  return std::nullopt;
}

std::optional<Error> read_review_values(const toml::table& table, const ConfigFail& fail,
                                        SceneValues& values) {
  for (const auto& [name, node] : table) {
    const std::string key = "InAppReviewMy." + std::string(name.str());
    // The name is checked before the value, so a misspelt key is reported as unknown whatever it
    // holds. An empty table changes nothing.
    if (name != "startAtStart") return fail(key, "unknown key (known: startAtStart)");
    const auto* flag = node.as_boolean();
    if (flag == nullptr) return fail(key, "must be true or false");
    values.start_at_start = flag->get();
  }
  return std::nullopt;
}

}  // namespace tvremote
