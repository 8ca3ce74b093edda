/*
 * Turns the TOML text of the configuration into an AppConfig, or into an Error that says what was
 * refused. load_config reads the file up to a size bound and hands the text to parse_config, which
 * checks its shape, parses it and passes each top-level key through read_key to the reader that
 * kTopKeys names for it. The readers all write into one AppConfig that starts from the built-in
 * values, and the first failure drops that object. Checks that join several keys run after the
 * walk, when every section has been read.
 */
#include "app/config/config.hpp"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>

#include "app/config/config_mqtt.hpp"
#include "app/config/config_reader.hpp"
#include "app/config/config_sections.hpp"
#include "app/config/config_shape.hpp"
#include "app/config/config_store.hpp"

namespace tvremote {
namespace {

// The sections that hold one key each, and the field of the configuration that key sets.
struct OneKeySection {
  std::string_view section;
  std::string_view key;
  // Returns the address of a field inside the given config, so the slot is good only while that
  // config lives. The pointer's type also decides which kind of TOML value is accepted.
  ConfigSlot (*slot)(AppConfig& config);
};

// Each row needs a partner in kTopKeys that names read_one_key_section. Without the partner the
// section is refused as an unknown key.
constexpr std::array<OneKeySection, 5> kOneKeySections{{
    {"TestingMy", "max_counter",
     [](AppConfig& config) -> ConfigSlot { return &config.scenes.max_counter; }},
    {"LoadingScriptMy", "loadingSpeed",
     [](AppConfig& config) -> ConfigSlot { return &config.scenes.loading_speed; }},
    {"InAppReviewMy", "startAtStart",
     [](AppConfig& config) -> ConfigSlot { return &config.scenes.start_at_start; }},
    // What the ad lab sets on its components.
    {"FaceBookAdsMy", "isTesting",
     [](AppConfig& config) -> ConfigSlot { return &config.scenes.ad_lab.fb_is_testing; }},
    {"OmbraAdsTestingMy", "ombraAdsGameId",
     [](AppConfig& config) -> ConfigSlot { return &config.scenes.ad_lab.ombra_game_id; }},
}};

// An empty section passes and leaves its field at the built-in value, since the loop then has
// nothing to read.
Expected<void> read_one_key_section(const ConfigReader& reader, std::string_view section,
                                    const toml::node& node, AppConfig& config) {
  // Dereferenced without a test for the end: read_key comes here only for the names that kTopKeys
  // pairs with this reader, and each of them has a row in kOneKeySections. A name added to
  // kTopKeys alone would break that.
  const OneKeySection& one = *std::ranges::find(kOneKeySections, section, &OneKeySection::section);
  TRY_VALUE(table, reader.table_value(section, node));
  for (const auto& [name, value] : *table) {
    const std::string key = dotted(section, name.str());
    if (name.str() != one.key) {
      return reader.fail(key, "unknown key (known: " + std::string(one.key) + ")");
    }
    TRY(reader.read_into(key, value, one.slot(config)));
  }
  return {};
}

Expected<void> read_listen(const ConfigReader& reader, std::string_view key, const toml::node& node,
                           AppConfig& config) {
  TRY_VALUE(text, reader.string_value(key, node));
  Expected<ListenAddress> address = parse_listen_address(text);
  if (!address) return reader.fail(key, address.error());
  config.listen = *address;
  return {};
}

// Uses path_value, not string_value, because a relative path is taken from the configuration's
// source, which the reader was built with.
Expected<void> read_data_dir(const ConfigReader& reader, std::string_view key,
                             const toml::node& node, AppConfig& config) {
  TRY_VALUE(path, reader.path_value(key, node));
  config.data_dir = path;
  return {};
}

Expected<void> read_ir(const ConfigReader& reader, std::string_view key, const toml::node& node,
                       AppConfig& config) {
  TRY_VALUE(text, reader.string_value(key, node));
  Expected<EmitterSetting> setting = parse_emitter_setting(text);
  if (!setting) return reader.fail(key, setting.error());
  config.ir = *setting;
  return {};
}

// The name is taken as it stands; config.scenes as a whole goes through validate_scene_values once
// all keys are read.
Expected<void> read_scene(const ConfigReader& reader, std::string_view key, const toml::node& node,
                          AppConfig& config) {
  TRY_VALUE(name, reader.string_value(key, node));
  config.scenes.start_scene = name;
  return {};
}

// Serves four sections. The key is passed on because read_ad_section chooses the fields by it, and
// all four write into the same config.scenes.ads.
Expected<void> read_ads(const ConfigReader& reader, std::string_view key, const toml::node& node,
                        AppConfig& config) {
  TRY_VALUE(table, reader.table_value(key, node));
  return read_ad_section(reader, key, *table, config.scenes.ads);
}

Expected<void> read_sim(const ConfigReader& reader, std::string_view key, const toml::node& node,
                        AppConfig& config) {
  TRY_VALUE(table, reader.table_value(key, node));
  // Borrows the reader by reference, so it must not be kept beyond this call.
  const ConfigFail fail = [&reader](std::string_view at, std::string_view problem) {
    return reader.fail(at, problem);
  };
  // [sim.review] and [sim.update] are the store's; the rest belong to the ad networks.
  toml::table ad_networks;
  for (const auto& [name, value] : *table) {
    if (is_store_sim_table(name.str())) {
      TRY(read_store_sim_table(name.str(), value, fail, config.store_sim));
    } else {
      // Copied into a table of its own, so that read_sim_section never meets the store's tables. A
      // name that belongs to neither lands here too and is left for that function to judge.
      ad_networks.insert(name, value);
    }
  }
  return read_sim_section(reader, ad_networks, config.sim);
}

Expected<void> read_mqtt(const ConfigReader& reader, std::string_view key, const toml::node& node,
                         AppConfig& config) {
  TRY_VALUE(table, reader.table_value(key, node));
  return read_mqtt_section(reader, *table, config.mqtt);
}

// One key at the top of the file, a value or a [section], and what reads it.
struct TopKey {
  std::string_view name;
  // Only decides whether known_top_keys puts brackets around the name. That the node really is a
  // table is checked by the readers, through table_value.
  bool section;
  // Gets the key as well as the node, since one reader may stand in several rows and needs to know
  // which it was called for.
  Expected<void> (*read)(const ConfigReader& reader, std::string_view key, const toml::node& node,
                         AppConfig& config);
};

// The order here is the order in the "unknown key" message. The count must match the rows: a
// larger one would add a row with an empty name and a null reader, which read_key would call for
// an empty key.
constexpr std::array<TopKey, 15> kTopKeys{{
    {"listen", false, read_listen},
    {"data_dir", false, read_data_dir},
    {"ir", false, read_ir},
    {"scene", false, read_scene},
    {"TestingMy", true, read_one_key_section},
    {"LoadingScriptMy", true, read_one_key_section},
    {"GameConstants", true, read_ads},
    {"GoogleAdmobAdMy", true, read_ads},
    {"AdmobServer", true, read_ads},
    {"AppOpenAdHelper", true, read_ads},
    {"InAppReviewMy", true, read_one_key_section},
    {"FaceBookAdsMy", true, read_one_key_section},
    {"OmbraAdsTestingMy", true, read_one_key_section},
    {kSimSection, true, read_sim},
    {kMqttSection, true, read_mqtt},
}};

// "listen, data_dir, …, [TestingMy], …".
std::string known_top_keys() {
  std::string known;
  for (const TopKey& key : kTopKeys) {
    if (!known.empty()) known += ", ";
    known += key.section ? "[" + std::string(key.name) + "]" : std::string(key.name);
  }
  return known;
}

Expected<void> read_key(const ConfigReader& reader, std::string_view key, const toml::node& node,
                        AppConfig& config) {
  const auto found = std::ranges::find(kTopKeys, key, &TopKey::name);
  // Refused rather than skipped: a misspelt `lisen` would otherwise leave the app on its built-in
  // address without a word.
  if (found == kTopKeys.end())
    return reader.fail(key, "unknown key (known: " + known_top_keys() + ")");
  return found->read(reader, key, node, config);
}

}  // namespace

Expected<AppConfig> parse_config(std::string_view text, const std::filesystem::path& source) {
  const ConfigReader reader(source);
  // Runs on the raw text, before the TOML parser sees any of it.
  if (const std::optional<ConfigShapeProblem> problem = config_shape_problem(text)) {
    const std::string where = problem->line == 0 ? "" : ":" + std::to_string(problem->line);
    return Error{"config " + source.string() + where + ": " + problem->what};
  }
  toml::table root;
  // The parser reports bad syntax, a key defined twice included, by throwing; callers here expect
  // an Error, so the exception ends at this catch.
  try {
    root = toml::parse(text, source.string());
  } catch (const toml::parse_error& error) {
    const toml::source_position where = error.source().begin;
    return Error{"config " + source.string() + ":" + std::to_string(where.line) + ":" +
                 std::to_string(where.column) + ": " + std::string(error.description())};
  }
  AppConfig config;
  // A toml::table is sorted by key, so with several bad keys the one reported is the first by
  // name, not the first in the file. No reader may count on another section having been read
  // before it.
  for (const auto& [key, node] : root) TRY(read_key(reader, key.str(), node, config));
  TRY(check_ad_values(reader, config.scenes.ads));
  // Only success or failure is used: the values it returns are dropped, and config keeps its own.
  const Expected<SceneValues> scenes = validate_scene_values(config.scenes);
  if (!scenes) return Error{"config " + source.string() + ": " + scenes.error()};
  return config;
}

Expected<AppConfig> load_config(const std::filesystem::path& file) {
  // A directory opens as a stream that reads as empty, which would start on built-in values.
  std::error_code ignored;
  // If the check itself fails, as for a missing file, it yields false and the open below reports
  // the trouble.
  if (std::filesystem::is_directory(file, ignored))
    return Error{"config " + file.string() + ": is a directory; name the configuration file"};
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"config " + file.string() + ": cannot be read (missing or not allowed)"};
  // One byte past the bound is enough to refuse an endless or huge file without holding it.
  // Read a piece at a time, a file of a few lines costs a few lines, not the bound's worth of
  // fresh memory.
  std::string text;
  std::array<char, 8192> piece{};
  // The last piece shrinks so that the text never grows past the bound plus one byte. Were the
  // bound 10000, the first read would ask for 8192 bytes and the second for 10001 - 8192 = 1809; a
  // full second read makes 10001 and ends the loop.
  while (text.size() <= kMaxConfigBytes) {
    in.read(piece.data(), static_cast<std::streamsize>(
                              std::min(piece.size(), kMaxConfigBytes + 1 - text.size())));
    // Appended before the stream is tested: the read that meets the end of the file sets the fail
    // state and still delivers its last bytes, counted by gcount. Testing first would lose the
    // tail of the file, or all of a short one.
    text.append(piece.data(), static_cast<std::size_t>(in.gcount()));
    if (!in) break;
  }
  // Only bad() means a real read error; the end of the file sets the eof and fail bits, which is
  // the normal way out of the loop.
  if (in.bad()) return Error{"config " + file.string() + ": reading it failed"};
  return parse_config(text, file);
}

}  // namespace tvremote
