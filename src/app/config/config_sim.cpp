/*
 * Reads the [sim] table into SimSettings by walking down three levels: the section itself, a
 * network's table, and a format's table within it. Each level matches key names, extends the
 * dotted key used in messages, and hands subtables to the next. Values are stored as they are read
 * and the first error ends the walk, so settings read before it stay changed. Turning the ads off
 * waits until the whole walk has succeeded.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/config/config_sections.hpp"

namespace tvremote {
namespace {

// The networks come from kSimNetworks, but "seed, ads" is fixed text and has to follow the
// branches in read_sim_section.
std::string known_networks() {
  std::string known = "seed, ads";
  for (SimNetwork network : kSimNetworks) known += ", " + std::string(sim_network_name(network));
  return known;
}

// Lists just the formats this network has, so the message never suggests a key that read_network
// would refuse.
std::string known_formats(SimNetwork network) {
  std::string known;
  for (SimFormat format : kSimFormats) {
    if (!sim_network_has_format(network, format)) continue;
    known += (known.empty() ? "" : ", ") + std::string(sim_format_name(format));
  }
  return known;
}

// `section` is the table's full dotted path and serves only the messages. A key absent from the
// table leaves its setting as it was.
Expected<void> read_format(const ConfigReader& reader, const std::string& section, SimFormat format,
                           const toml::table& table, SimFormatSettings& settings) {
  // A network that pays on the video's close takes a reward time too and never uses it, so
  // that one section serves every network.
  const bool rewarded = format == SimFormat::Rewarded;
  for (const auto& [name, node] : table) {
    const std::string key = dotted(section, name.str());
    if (name.str() == "fill") {
      TRY_VALUE(fill, reader.double_value(key, node));
      // Both ends are allowed. double_value has already refused nan, which would slip through
      // these two comparisons.
      if (fill < 0.0 || fill > 1.0) return reader.fail(key, "must be from 0 to 1");
      settings.fill = fill;
    } else if (name.str() == "latency_ms") {
      TRY_VALUE(latency, reader.int_value(key, node));
      if (latency < 0 || latency > kMaxSimLatencyMs) {
        return reader.fail(key, "must be from 0 to " + std::to_string(kMaxSimLatencyMs));
      }
      settings.latency_ms = latency;
    } else if (name.str() == "pacing_s") {
      TRY_VALUE(seconds, reader.double_value(key, node));
      if (seconds < 0.0 || seconds > kMaxSimPacingSeconds) {
        // The cast keeps the message short, as to_string on a double prints six decimals; a limit
        // with a fraction would be shown cut to its whole part.
        return reader.fail(
            key, "must be from 0 to " + std::to_string(static_cast<int>(kMaxSimPacingSeconds)));
      }
      settings.pacing_s = seconds;
    } else if (rewarded && name.str() == "reward_after_s") {
      TRY_VALUE(seconds, reader.double_value(key, node));
      if (seconds < 0.0 || seconds > kMaxSimRewardAfterSeconds) {
        return reader.fail(key, "must be from 0 to " +
                                    std::to_string(static_cast<int>(kMaxSimRewardAfterSeconds)));
      }
      settings.reward_after_s = seconds;
    } else {
      // reward_after_s under a format that is not rewarded ends up here too, and the list of known
      // keys then leaves it out.
      return reader.fail(key, std::string("unknown key (known: fill, latency_ms, pacing_s") +
                                  (rewarded ? ", reward_after_s)" : ")"));
    }
  }
  return {};
}

Expected<void> read_network(const ConfigReader& reader, SimNetwork network,
                            const toml::table& table, SimSettings& settings) {
  const std::string section = dotted(kSimSection, sim_network_name(network));
  for (const auto& [name, node] : table) {
    const std::string key = dotted(section, name.str());
    // A copy of the name for the lambda: clang 14 cannot capture a structured binding.
    const std::string_view wanted = name.str();
    // Both tests are needed: a format that exists but that this network lacks is as unknown as a
    // misspelt one.
    const auto format = std::ranges::find_if(kSimFormats, [&](SimFormat candidate) {
      return sim_network_has_format(network, candidate) && sim_format_name(candidate) == wanted;
    });
    if (format == kSimFormats.end()) {
      return reader.fail(key, "unknown key (known: " + known_formats(network) + ")");
    }
    TRY_VALUE(formats, reader.table_value(key, node));
    // read_format writes straight into the entry that at() refers to, so there is no copy to store
    // back afterwards.
    TRY(read_format(reader, key, *format, *formats, settings.at(network, *format)));
  }
  return {};
}

}  // namespace

Expected<void> read_sim_section(const ConfigReader& reader, const toml::table& table,
                                SimSettings& settings) {
  // Read first and applied last: `ads = false` wins over any network's fill.
  bool ads_off = false;
  for (const auto& [name, node] : table) {
    const std::string key = dotted(kSimSection, name.str());
    if (name.str() == "seed") {
      // Read here and not through int_value, because a seed may exceed 32 bits: 5000000000 is
      // accepted. Refusing negatives first keeps the cast to unsigned from changing the value.
      const auto* seed = node.as_integer();
      if (seed == nullptr || seed->get() < 0)
        return reader.fail(key, "must be a whole number, 0 or more");
      settings.seed = static_cast<std::uint64_t>(seed->get());
      continue;
    }
    if (name.str() == "ads") {
      TRY_VALUE(ads, reader.bool_value(key, node));
      // `ads = true` just leaves the flag false; it does not raise a fill that is set to 0.
      ads_off = !ads;
      continue;
    }
    const std::string_view wanted = name.str();  // clang 14 cannot capture `name`
    const auto network = std::ranges::find_if(
        kSimNetworks, [&](SimNetwork candidate) { return sim_network_name(candidate) == wanted; });
    if (network == kSimNetworks.end()) {
      return reader.fail(key, "unknown key (known: " + known_networks() + ")");
    }
    // A network's name must hold a table, so a plain value under it is an error.
    TRY_VALUE(formats, reader.table_value(key, node));
    TRY(read_network(reader, *network, *formats, settings));
  }
  // Doing this after the loop makes the result independent of the order in which the table yields
  // its keys. An error above returns before reaching it.
  if (ads_off) settings.turn_off_ads();
  return {};
}

}  // namespace tvremote
