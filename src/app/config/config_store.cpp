/*
 * Reads the two store tables under [sim] into StoreSimSettings. read_store_sim_table checks that
 * the node is a table and picks the reader by name; the reader then walks the keys and passes the
 * numbers through whole_number before they become a latency or an enum value. Errors come from the
 * caller's `fail`, and the first one ends the reading, with values stored before it left in place.
 * Keys that are absent keep the settings they came with.
 */
#include "app/config/config_store.hpp"

#include <cstdint>
#include <string>

namespace tvremote {
namespace {

// Both bounds are inclusive and must fit in 32 bits, since the final cast relies on them. Wrong
// type and wrong range share one message: with bounds 0 and 3, both 4 and "1" give "must be a
// whole number from 0 to 3", followed by `meaning` in brackets.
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

// These texts explain the numbers in whole_number's message, so they have to agree with the bounds
// passed in read_review and read_update.
constexpr std::string_view kReviewErrors =
    "0 no error, 1 ErrorRequestingFlow, 2 ErrorLaunchingFlow, 3 PlayStoreNotFound";
constexpr std::string_view kUpdateErrors =
    "an update error code: 0 NoError, 1 NoErrorPartiallyAllowed, 2 ErrorUnknown, "
    "3 ErrorApiNotAvailable, … 13 ErrorAppNotOwned";
constexpr std::string_view kAvailability =
    "0 undetermined, 1 no update, 2 update available, 3 an update of the app's own in progress";
constexpr std::string_view kLatency = "milliseconds";

// Shared by both tables. `latency_ms` is written only after the check, so a refused value leaves
// it alone.
Expected<void> read_latency(const toml::node& node, std::string_view key, const ConfigFail& fail,
                            int& latency_ms) {
  TRY_VALUE(value, whole_number(node, key, 0, kLongestStoreLatencyMs, kLatency, fail));
  latency_ms = value;
  return {};
}

Expected<void> read_review(const toml::table& table, const ConfigFail& fail,
                           ReviewSimSettings& settings) {
  for (const auto& [name, node] : table) {
    const std::string key = "sim.review." + std::string(name.str());
    if (name == "latency_ms") {
      TRY(read_latency(node, key, fail, settings.latency_ms));
      continue;
    }
    // The two error keys share a type and a range, so only the destination differs; null marks an
    // unknown key. latency_ms is handled earlier because its field is an int and cannot share this
    // pointer.
    ReviewErrorCode* field = name == "request_error"  ? &settings.request_error
                             : name == "launch_error" ? &settings.launch_error
                                                      : nullptr;
    if (field == nullptr) {
      return fail(key, "unknown key (known: request_error, launch_error, latency_ms)");
    }
    // The cast to the enum checks nothing itself, so these bounds are what keeps a number such as
    // 4 out of the settings.
    TRY_VALUE(code, whole_number(node, key, 0, 3, kReviewErrors, fail));
    *field = static_cast<ReviewErrorCode>(code);
  }
  return {};
}

Expected<void> read_update(const toml::table& table, const ConfigFail& fail,
                           UpdateSimSettings& settings) {
  for (const auto& [name, node] : table) {
    const std::string key = "sim.update." + std::string(name.str());
    if (name == "latency_ms") {
      TRY(read_latency(node, key, fail, settings.latency_ms));
    } else if (name == "availability") {
      TRY_VALUE(value, whole_number(node, key, 0, 3, kAvailability, fail));
      settings.availability = static_cast<UpdateAvailability>(value);
    } else if (name == "request_error") {
      // The upper bound goes with the last code named in kUpdateErrors; raising one means changing
      // the other.
      TRY_VALUE(value, whole_number(node, key, 0, 13, kUpdateErrors, fail));
      settings.request_error = static_cast<UpdateErrorCode>(value);
    } else {
      return fail(key, "unknown key (known: availability, request_error, latency_ms)");
    }
  }
  return {};
}

}  // namespace

// Has to stay in step with the choice in read_store_sim_table, which does not check the name
// again.
bool is_store_sim_table(std::string_view name) {
  return name == "review" || name == "update";
}

Expected<void> read_store_sim_table(std::string_view name, const toml::node& node,
                                    const ConfigFail& fail, StoreSimSettings& settings) {
  const std::string key = "sim." + std::string(name);
  const toml::table* table = node.as_table();
  if (table == nullptr) return fail(key, "must be a table ([" + key + "])");
  // Every name other than "review" is read as the update table, so callers should ask
  // is_store_sim_table first.
  return name == "review" ? read_review(*table, fail, settings.review)
                          : read_update(*table, fail, settings.update);
}

}  // namespace tvremote
