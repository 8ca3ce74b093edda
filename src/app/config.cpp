/*
 * Turns the text of a TOML file into an AppConfig, starting from the built-in values and
 * overwriting a field for each key found. load_config reads the file into memory and hands it to
 * parse_config, which parses it, passes the top-level keys through read_key and last checks the
 * scene values together. A Reader carries the file's path along, for messages and for resolving
 * relative paths. The first error ends the work and is returned in place of the config, so a
 * caller never sees a partly filled one.
 */
#include "app/config.hpp"

#include <toml++/toml.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "app/config_store.hpp"

namespace tvremote {
namespace {

// The errors of one file, each naming the key it is about.
class Reader {
 public:
  explicit Reader(const std::filesystem::path& source) : source_(source) {}

  // Builds the Error the other readers return. Callers pass the full dotted key, such as
  // TestingMy.max_counter, because a node doesn't know its own name.
  Error fail(std::string_view key, std::string_view problem) const {
    return Error{"config " + source_.string() + ": key \"" + std::string(key) +
                 "\": " + std::string(problem)};
  }

  Expected<std::string> string_value(std::string_view key, const toml::node& node) const {
    if (const auto* text = node.as_string()) return text->get();
    return fail(key, "must be a string, in quotes");
  }

  // Written without "~/" or relative to the config file, as a person would write it.
  Expected<std::filesystem::path> path_value(std::string_view key, const toml::node& node) const {
    Expected<std::string> text = string_value(key, node);
    if (!text) return Error{text.error()};
    if (text->empty()) return fail(key, "must not be empty");
    std::filesystem::path path(*text);
    // Only a leading ~/ is expanded: with HOME=/home/tv, ~/data becomes /home/tv/data. A lone ~ is
    // treated as an ordinary relative name.
    if (text->starts_with("~/")) {
      const char* home = std::getenv("HOME");
      if (home == nullptr || *home == '\0') return fail(key, "starts with ~/ but HOME is not set");
      path = std::filesystem::path(home) / text->substr(2);
    }
    // The base is the config file's directory, not the working directory: ../data in
    // /etc/tv/app.toml becomes /etc/tv/../data, then /etc/data. The last step works on the text
    // alone, so the directory need not exist.
    if (path.is_relative()) path = source_.parent_path() / path;
    return path.lexically_normal();
  }

  Expected<int> int_value(std::string_view key, const toml::node& node) const {
    const auto* number = node.as_integer();
    if (number == nullptr) return fail(key, "must be a whole number");
    // TOML integers have 64 bits, so the range is tested before the cast; 2147483648 is one too
    // many for an int.
    const std::int64_t value = number->get();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      return fail(key, "out of the range of a 32-bit integer");
    }
    return static_cast<int>(value);
  }

  Expected<float> float_value(std::string_view key, const toml::node& node) const {
    double value = 0;
    // TOML gives 2 and 2.0 different types, so both are accepted; otherwise a whole number would
    // need a decimal point.
    if (const auto* whole = node.as_integer()) {
      value = static_cast<double>(whole->get());
    } else if (const auto* real = node.as_floating_point()) {
      value = real->get();
    } else {
      return fail(key, "must be a number");
    }
    // TOML allows inf and nan. The isfinite test is what stops nan, since any > comparison with it
    // is false; the second test stops finite doubles such as 1e39, which don't fit a float.
    if (!std::isfinite(value) || std::abs(value) > std::numeric_limits<float>::max()) {
      return fail(key, "must be a finite number");
    }
    return static_cast<float>(value);
  }

 private:
  std::filesystem::path source_;
};

// An empty table is accepted and leaves the built-in value. Only the type and the int range are
// checked here; parse_config hands the result to validate_scene_values later.
std::optional<Error> read_testing(const Reader& reader, const toml::table& table,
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

std::optional<Error> read_loading(const Reader& reader, const toml::table& table,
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

// Dispatches one top-level key. The listen, data_dir and ir branches store into config only once
// the value has been read and parsed without error.
std::optional<Error> read_key(const Reader& reader, std::string_view key, const toml::node& node,
                              AppConfig& config) {
  if (key == "listen") {
    Expected<std::string> text = reader.string_value(key, node);
    if (!text) return Error{text.error()};
    Expected<ListenAddress> address = parse_listen_address(*text);
    // The address parser sees only the text, so its message is wrapped here to name the file and
    // the key.
    if (!address) return reader.fail(key, address.error());
    config.listen = *address;
  } else if (key == "data_dir") {
    Expected<std::filesystem::path> path = reader.path_value(key, node);
    if (!path) return Error{path.error()};
    config.data_dir = *path;
  } else if (key == "ir") {
    Expected<std::string> text = reader.string_value(key, node);
    if (!text) return Error{text.error()};
    Expected<EmitterSetting> setting = parse_emitter_setting(*text);
    if (!setting) return reader.fail(key, setting.error());
    config.ir = *setting;
  } else if (key == "TestingMy" || key == "LoadingScriptMy") {
    const toml::table* table = node.as_table();
    if (table == nullptr) return reader.fail(key, "must be a table ([" + std::string(key) + "])");
    return key == "TestingMy" ? read_testing(reader, *table, config.scenes)
                              : read_loading(reader, *table, config.scenes);
  } else if (key == "sim" || key == "InAppReviewMy") {
    const toml::table* table = node.as_table();
    if (table == nullptr) return reader.fail(key, "must be a table ([" + std::string(key) + "])");
    // The store readers report through a callback instead of a Reader. It holds the reader by
    // reference, so it must not outlive this call.
    const ConfigFail fail = [&reader](std::string_view at, std::string_view problem) {
      return reader.fail(at, problem);
    };
    return key == "sim" ? read_store_sim(*table, fail, config.store_sim)
                        : read_review_values(*table, fail, config.scenes);
  } else {
    return reader.fail(key,
                       "unknown key (known: listen, data_dir, ir, [TestingMy], [LoadingScriptMy], "
                       "[InAppReviewMy], [sim.review], [sim.update])");
  }
  return std::nullopt;
}

}  // namespace

Expected<AppConfig> parse_config(std::string_view text, const std::filesystem::path& source) {
  const Reader reader(source);
  toml::table root;
  try {
    // A syntax error, including a key given twice, is reported by line and column, as no key may
    // be known at that point.
    root = toml::parse(text, source.string());
  } catch (const toml::parse_error& error) {
    const toml::source_position where = error.source().begin;
    return Error{"config " + source.string() + ":" + std::to_string(where.line) + ":" +
                 std::to_string(where.column) + ": " + std::string(error.description())};
  }
  AppConfig config;
  // The table iterates in key order, not file order, so of two bad keys the one that sorts first
  // is reported.
  for (const auto& [key, node] : root) {
    if (std::optional<Error> error = read_key(reader, key.str(), node, config)) return *error;
  }
  // Only the error is used; config keeps the values as they were read.
  const Expected<SceneValues> scenes = validate_scene_values(config.scenes);
  if (!scenes) return Error{"config " + source.string() + ": " + scenes.error()};
  return config;
}

Expected<AppConfig> load_config(const std::filesystem::path& file) {
  // A directory opens as a stream that reads as empty, which would start on built-in values.
  std::error_code ignored;
  // On a missing path this overload returns false instead of throwing, and the open below then
  // reports the problem.
  if (std::filesystem::is_directory(file, ignored))
    return Error{"config " + file.string() + ": is a directory; name the configuration file"};
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"config " + file.string() + ": cannot be read (missing or not allowed)"};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return Error{"config " + file.string() + ": reading it failed"};
  return parse_config(text.str(), file);
}

}  // namespace tvremote
