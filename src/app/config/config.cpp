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

std::optional<Error> read_testing(const ConfigReader& reader, const toml::table& table,
                                  SceneValues& values) {
  for (const auto& [key, node] : table) {
    if (key.str() != "max_counter") {
      return reader.fail("TestingMy." + std::string(key.str()), "unknown key (known: max_counter)");
    }
    Expected<int> value = reader.int_value("TestingMy.max_counter", node);
    if (!value) return Error{value.error()};
    values.max_counter = *value;
  }
  return std::nullopt;
}

std::optional<Error> read_loading(const ConfigReader& reader, const toml::table& table,
                                  SceneValues& values) {
  for (const auto& [key, node] : table) {
    if (key.str() != "loadingSpeed") {
      return reader.fail("LoadingScriptMy." + std::string(key.str()),
                         "unknown key (known: loadingSpeed)");
    }
    Expected<float> value = reader.float_value("LoadingScriptMy.loadingSpeed", node);
    if (!value) return Error{value.error()};
    values.loading_speed = *value;
  }
  return std::nullopt;
}

// [FaceBookAdsMy] isTesting and [OmbraAdsTestingMy] ombraAdsGameId: what the ad lab sets on
// its components.
std::optional<Error> read_ad_lab(const ConfigReader& reader, std::string_view section,
                                 const toml::table& table, AdLabValues& values) {
  const bool face_book = section == "FaceBookAdsMy";
  const std::string known = face_book ? "isTesting" : "ombraAdsGameId";
  for (const auto& [key, node] : table) {
    const std::string name = std::string(section) + "." + std::string(key.str());
    if (key.str() != known) return reader.fail(name, "unknown key (known: " + known + ")");
    if (face_book) {
      Expected<bool> value = reader.bool_value(name, node);
      if (!value) return Error{value.error()};
      values.fb_is_testing = *value;
    } else {
      Expected<std::string> value = reader.string_value(name, node);
      if (!value) return Error{value.error()};
      values.ombra_game_id = *value;
    }
  }
  return std::nullopt;
}

std::optional<Error> read_listen(const ConfigReader& reader, std::string_view key,
                                 const toml::node& node, AppConfig& config) {
  Expected<std::string> text = reader.string_value(key, node);
  if (!text) return Error{text.error()};
  Expected<ListenAddress> address = parse_listen_address(*text);
  if (!address) return reader.fail(key, address.error());
  config.listen = *address;
  return std::nullopt;
}

std::optional<Error> read_data_dir(const ConfigReader& reader, std::string_view key,
                                   const toml::node& node, AppConfig& config) {
  Expected<std::filesystem::path> path = reader.path_value(key, node);
  if (!path) return Error{path.error()};
  config.data_dir = *path;
  return std::nullopt;
}

std::optional<Error> read_ir(const ConfigReader& reader, std::string_view key,
                             const toml::node& node, AppConfig& config) {
  Expected<std::string> text = reader.string_value(key, node);
  if (!text) return Error{text.error()};
  Expected<EmitterSetting> setting = parse_emitter_setting(*text);
  if (!setting) return reader.fail(key, setting.error());
  config.ir = *setting;
  return std::nullopt;
}

std::optional<Error> read_scene(const ConfigReader& reader, std::string_view key,
                                const toml::node& node, AppConfig& config) {
  Expected<std::string> name = reader.string_value(key, node);
  if (!name) return Error{name.error()};
  config.scenes.start_scene = *name;
  return std::nullopt;
}

std::optional<Error> read_scene_section(const ConfigReader& reader, std::string_view key,
                                        const toml::node& node, AppConfig& config) {
  const toml::table* table = node.as_table();
  if (table == nullptr) return reader.fail(key, "must be a table ([" + std::string(key) + "])");
  return key == "TestingMy" ? read_testing(reader, *table, config.scenes)
                            : read_loading(reader, *table, config.scenes);
}

std::optional<Error> read_ads(const ConfigReader& reader, std::string_view key,
                              const toml::node& node, AppConfig& config) {
  Expected<const toml::table*> table = reader.table_value(key, node);
  if (!table) return Error{table.error()};
  return read_ad_section(reader, key, **table, config.scenes.ads);
}

std::optional<Error> read_review(const ConfigReader& reader, std::string_view key,
                                 const toml::node& node, AppConfig& config) {
  const toml::table* table = node.as_table();
  if (table == nullptr) return reader.fail(key, "must be a table ([InAppReviewMy])");
  const ConfigFail fail = [&reader](std::string_view at, std::string_view problem) {
    return reader.fail(at, problem);
  };
  return read_review_values(*table, fail, config.scenes);
}

std::optional<Error> read_ad_lab_section(const ConfigReader& reader, std::string_view key,
                                         const toml::node& node, AppConfig& config) {
  Expected<const toml::table*> table = reader.table_value(key, node);
  if (!table) return Error{table.error()};
  return read_ad_lab(reader, key, **table, config.scenes.ad_lab);
}

std::optional<Error> read_sim(const ConfigReader& reader, std::string_view key,
                              const toml::node& node, AppConfig& config) {
  Expected<const toml::table*> table = reader.table_value(key, node);
  if (!table) return Error{table.error()};
  const ConfigFail fail = [&reader](std::string_view at, std::string_view problem) {
    return reader.fail(at, problem);
  };
  // [sim.review] and [sim.update] are the store's; the rest belong to the ad networks.
  toml::table ad_networks;
  for (const auto& [name, value] : **table) {
    if (!is_store_sim_table(name.str())) {
      ad_networks.insert(name, value);
    } else if (std::optional<Error> error =
                   read_store_sim_table(name.str(), value, fail, config.store_sim)) {
      return error;
    }
  }
  return read_sim_section(reader, ad_networks, config.sim);
}

std::optional<Error> read_mqtt(const ConfigReader& reader, std::string_view key,
                               const toml::node& node, AppConfig& config) {
  Expected<const toml::table*> table = reader.table_value(key, node);
  if (!table) return Error{table.error()};
  return read_mqtt_section(reader, **table, config.mqtt);
}

// One key at the top of the file, a value or a [section], and what reads it.
struct TopKey {
  std::string_view name;
  bool section;
  std::optional<Error> (*read)(const ConfigReader& reader, std::string_view key,
                               const toml::node& node, AppConfig& config);
};

constexpr std::array<TopKey, 15> kTopKeys{{
    {"listen", false, read_listen},
    {"data_dir", false, read_data_dir},
    {"ir", false, read_ir},
    {"scene", false, read_scene},
    {"TestingMy", true, read_scene_section},
    {"LoadingScriptMy", true, read_scene_section},
    {"GameConstants", true, read_ads},
    {"GoogleAdmobAdMy", true, read_ads},
    {"AdmobServer", true, read_ads},
    {"AppOpenAdHelper", true, read_ads},
    {"InAppReviewMy", true, read_review},
    {"FaceBookAdsMy", true, read_ad_lab_section},
    {"OmbraAdsTestingMy", true, read_ad_lab_section},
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

std::optional<Error> read_key(const ConfigReader& reader, std::string_view key,
                              const toml::node& node, AppConfig& config) {
  const auto found = std::ranges::find(kTopKeys, key, &TopKey::name);
  if (found == kTopKeys.end())
    return reader.fail(key, "unknown key (known: " + known_top_keys() + ")");
  return found->read(reader, key, node, config);
}

}  // namespace

Expected<AppConfig> parse_config(std::string_view text, const std::filesystem::path& source) {
  const ConfigReader reader(source);
  if (const std::optional<ConfigShapeProblem> problem = config_shape_problem(text)) {
    const std::string where = problem->line == 0 ? "" : ":" + std::to_string(problem->line);
    return Error{"config " + source.string() + where + ": " + problem->what};
  }
  toml::table root;
  try {
    root = toml::parse(text, source.string());
  } catch (const toml::parse_error& error) {
    const toml::source_position where = error.source().begin;
    return Error{"config " + source.string() + ":" + std::to_string(where.line) + ":" +
                 std::to_string(where.column) + ": " + std::string(error.description())};
  }
  AppConfig config;
  for (const auto& [key, node] : root) {
    if (std::optional<Error> error = read_key(reader, key.str(), node, config)) return *error;
  }
  if (std::optional<Error> error = check_ad_values(reader, config.scenes.ads)) return *error;
  const Expected<SceneValues> scenes = validate_scene_values(config.scenes);
  if (!scenes) return Error{"config " + source.string() + ": " + scenes.error()};
  return config;
}

Expected<AppConfig> load_config(const std::filesystem::path& file) {
  // A directory opens as a stream that reads as empty, which would start on built-in values.
  std::error_code ignored;
  if (std::filesystem::is_directory(file, ignored))
    return Error{"config " + file.string() + ": is a directory; name the configuration file"};
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"config " + file.string() + ": cannot be read (missing or not allowed)"};
  // One byte past the bound is enough to refuse an endless or huge file without holding it.
  std::string text(kMaxConfigBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return Error{"config " + file.string() + ": reading it failed"};
  text.resize(static_cast<std::size_t>(in.gcount()));
  return parse_config(text, file);
}

}  // namespace tvremote
