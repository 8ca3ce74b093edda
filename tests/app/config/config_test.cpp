/*
 * These tests cover the way from a TOML file to an AppConfig, mostly by giving text to
 * parse_config, and through load_config where the file itself matters. They check defaults,
 * values, and errors that name the key or the line. A second group deals with text that the TOML
 * library must not be given: config_shape_problem looks for it first, and parse_config has to
 * report the same line. The limits kMaxKeyParts and kMaxConfigBytes come from the code under test,
 * so the boundary cases move with them.
 */
#include "app/config/config.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/config/config_shape.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The file need not exist: parse_config gets its text directly and uses the path in messages and
// as the base for relative paths.
const std::filesystem::path kSource = "/etc/tvremote/tvremote.toml";

TEST(ConfigTest, AnEmptyFileKeepsEveryDefault) {
  const auto config = parse_config("", kSource);
  ASSERT_TRUE(config.ok()) << config.error();
  EXPECT_EQ(config->listen, (ListenAddress{"127.0.0.1", 8080}));
  EXPECT_FALSE(config->data_dir.has_value());
  EXPECT_EQ(config->ir.kind, EmitterKind::Auto);
  EXPECT_EQ(config->scenes.max_counter, 71);
  EXPECT_FLOAT_EQ(config->scenes.loading_speed, 2.1f);
}

TEST(ConfigTest, TheShippedExampleSetsEveryDefault) {
  // This file is tests/web/config_test.cpp in the repository.
  const std::filesystem::path repo = std::filesystem::path(TVREMOTE_SOURCE_DIR);
  const auto config = load_config(repo / "config" / "tvremote.example.toml");
  ASSERT_TRUE(config.ok()) << config.error();
  // Comparing with a freshly built AppConfig makes the test fail when a default changes and the
  // example does not follow.
  const AppConfig defaults;
  EXPECT_EQ(config->listen, defaults.listen);
  EXPECT_EQ(config->ir, defaults.ir);
  EXPECT_EQ(config->scenes.max_counter, defaults.scenes.max_counter);
  EXPECT_FLOAT_EQ(config->scenes.loading_speed, defaults.scenes.loading_speed);
  EXPECT_EQ(config->scenes.ad_lab, defaults.scenes.ad_lab);
}

TEST(ConfigTest, ReadsEveryKey) {
  const auto config = parse_config(R"(
listen = "0.0.0.0:9000"
data_dir = "state/tv"
ir = "capture:/tmp/ir.txt"
scene = "ad_lab"
[TestingMy]
max_counter = 12
[LoadingScriptMy]
loadingSpeed = 3
[FaceBookAdsMy]
isTesting = false
[OmbraAdsTestingMy]
ombraAdsGameId = "7000001"
)",
                                   kSource);
  ASSERT_TRUE(config.ok()) << config.error();
  EXPECT_EQ(config->listen, (ListenAddress{"0.0.0.0", 9000}));
  // Relative to the file, not to wherever the app was started.
  EXPECT_EQ(*config->data_dir, std::filesystem::path("/etc/tvremote/state/tv"));
  EXPECT_EQ(config->ir, (EmitterSetting{EmitterKind::Capture, "/tmp/ir.txt"}));
  EXPECT_EQ(config->scenes.max_counter, 12);
  // The file says 3, a TOML integer, which is accepted for a setting that holds a float.
  EXPECT_FLOAT_EQ(config->scenes.loading_speed, 3.0f);
  EXPECT_EQ(config->scenes.start_scene, "ad_lab");
  EXPECT_FALSE(config->scenes.ad_lab.fb_is_testing);
  EXPECT_EQ(config->scenes.ad_lab.ombra_game_id, "7000001");
}

TEST(ConfigTest, RefusesBadFilesNamingTheKey) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Several rows sit next to a limit. 3000000000 is a valid TOML integer but exceeds the
  // 2147483647 of a 32-bit int, and 1e300 is finite as a double but not as a float. 1e-45 is
  // positive and still too small, and 0.0099 lies just under the lowest speed of 0.01.
  const Case cases[] = {
      {"lisen = \"127.0.0.1:8080\"", "key \"lisen\": unknown key"},
      {"listen = 8080", "key \"listen\": must be a string"},
      {"listen = \"localhost\"", "key \"listen\": listen address \"localhost\" has no port"},
      {"ir = \"infrared\"", "key \"ir\":"},
      {"data_dir = \"\"", "key \"data_dir\": must not be empty"},
      {"TestingMy = 3", "key \"TestingMy\": must be a table"},
      {"[TestingMy]\nmax = 3", "key \"TestingMy.max\": unknown key"},
      {"[TestingMy]\nmax_counter = \"71\"",
       "key \"TestingMy.max_counter\": must be a whole number"},
      {"[TestingMy]\nmax_counter = 7.5", "key \"TestingMy.max_counter\": must be a whole number"},
      {"[TestingMy]\nmax_counter = 3000000000", "key \"TestingMy.max_counter\": out of the range"},
      {"[TestingMy]\nmax_counter = 0", "max_counter must be at least 1"},
      {"[LoadingScriptMy]\nloadingSpeed = true",
       "key \"LoadingScriptMy.loadingSpeed\": must be a number"},
      {"[LoadingScriptMy]\nloadingSpeed = nan",
       "key \"LoadingScriptMy.loadingSpeed\": must be a finite"},
      {"[LoadingScriptMy]\nloadingSpeed = 1e300",
       "key \"LoadingScriptMy.loadingSpeed\": must be a finite"},
      {"[LoadingScriptMy]\nloadingSpeed = -1", "loadingSpeed must be a positive"},
      {"[LoadingScriptMy]\nloadingSpeed = 1e-45", "loadingSpeed must be at least 0.01"},
      {"[LoadingScriptMy]\nloadingSpeed = 0.0099", "loadingSpeed must be at least 0.01"},
      {"[Ads]\nid = 1", "key \"Ads\": unknown key"},
      {"scene = 1", "key \"scene\": must be a string"},
      {"[FaceBookAdsMy]\nisTesting = 1", "key \"FaceBookAdsMy.isTesting\": must be"},
      {"[FaceBookAdsMy]\nfbVideoAdId = \"1_2\"", "key \"FaceBookAdsMy.fbVideoAdId\": unknown key"},
      {"[OmbraAdsTestingMy]\nombraAdsGameId = 7",
       "key \"OmbraAdsTestingMy.ombraAdsGameId\": must be a string"},
      {"scene = \"lab\"", "scene must name one of test, model, main, app_start, ad_lab"},
  };
  for (const Case& c : cases) {
    const auto config = parse_config(c.text, kSource);
    ASSERT_FALSE(config.ok()) << c.text;
    // Every refusal starts with the file's path, whatever the kind of error.
    EXPECT_THAT(config.error(), HasSubstr("config /etc/tvremote/tvremote.toml: ")) << c.text;
    EXPECT_THAT(config.error(), HasSubstr(c.message)) << c.text;
  }
}

TEST(ConfigTest, EveryLoadingSpeedFromTheSlowestUpIsKept) {
  // The lowest value is itself allowed, and 3e38 is close to the largest a float can hold, about
  // 3.4e38.
  for (const char* speed : {"0.01", "0.5", "3", "3e38"}) {
    const auto config =
        parse_config("[LoadingScriptMy]\nloadingSpeed = " + std::string(speed), kSource);
    ASSERT_TRUE(config.ok()) << speed << ": " << config.error();
    EXPECT_FLOAT_EQ(config->scenes.loading_speed, std::stof(speed)) << speed;
  }
}

TEST(ConfigTest, ASyntaxErrorSaysWhere) {
  // The value is missing on the second line, so the position after the path must start with 2.
  const auto config = parse_config("listen = \"127.0.0.1:8080\"\nir = \n", kSource);
  ASSERT_FALSE(config.ok());
  EXPECT_THAT(config.error(), HasSubstr("config /etc/tvremote/tvremote.toml:2:"));
  // A repeated key is an error too, reported where it appears the second time; the later value
  // does not quietly win.
  const auto twice = parse_config("ir = \"none\"\nir = \"auto\"\n", kSource);
  ASSERT_FALSE(twice.ok());
  EXPECT_THAT(twice.error(), HasSubstr(":2:"));
}

TEST(ConfigTest, AMissingFileIsAClearError) {
  const auto config = load_config("/nonexistent/tvremote.toml");
  ASSERT_FALSE(config.ok());
  EXPECT_THAT(config.error(), HasSubstr("/nonexistent/tvremote.toml: cannot be read"));
}

TEST(ConfigTest, ADirectoryIsRefusedInsteadOfReadAsEmpty) {
  // Reading a directory as a stream can yield no bytes, which would pass for an empty file and
  // start the app with nothing but defaults.
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir());
  const auto config = load_config(dir);
  ASSERT_FALSE(config.ok());
  EXPECT_THAT(config.error(), HasSubstr("config " + dir.string() + ": is a directory"));
}

std::string dotted_parts(std::size_t count) {
  std::string parts = "a";
  // The text begins with one part, so the loop adds count - 1 more: 3 gives "a.a.a". A count of 0
  // still gives "a".
  for (std::size_t i = 1; i < count; ++i) parts += ".a";
  return parts;
}

// The TOML library recurses once per part of a key: a long one must be refused before it.
TEST(ConfigTest, RefusesKeysOfTooManyPartsNamingTheLine) {
  const std::string many = dotted_parts(40'000);
  struct Case {
    const char* what;
    std::string text;
    const char* where;
  };
  const Case cases[] = {
      {"a table header", "ir = \"none\"\n[" + many + "]\n", ".toml:2: "},
      {"an array-of-tables header", "[[" + many + "]]", ".toml:1: "},
      {"a dotted key", "# one\n\n" + many + " = 1", ".toml:3: "},
      {"quoted parts", "[\"a\".'b'." + many + "]", ".toml:1: "},
      {"a key in an inline table", "x = {" + many + " = 1}", ".toml:1: "},
      {"after a multi-line string", "x = \"\"\"\n\"\n\"\"\"\n[" + many + "]", ".toml:4: "},
      {"one part past the bound", "[" + dotted_parts(kMaxKeyParts + 1) + "]", ".toml:1: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto config = parse_config(c.text, kSource);
    ASSERT_FALSE(config.ok());
    EXPECT_THAT(config.error(),
                HasSubstr(c.where + std::string("a key or table header of more than 32 dotted")));
  }
}

// Outside ASCII, the library goes wrong where it tests a character for Unicode white space:
// those places are refused, naming the line; quoted strings and keys and comments are read.
TEST(ConfigTest, ACharacterOutsideAsciiIsRefusedOnlyWhereTheLibraryCannotReadIt) {
  // This is é in UTF-8, two bytes, written as escapes so that the encoding of the source file does
  // not matter.
  const std::string e_acute = "\xc3\xa9";
  const struct {
    const char* where;
    std::string text;
    std::size_t line;  // 0: accepted
  } cases[] = {
      {"a table header",
       "[sim.upd\xd2\x8b"
       "ate]\nlatency_ms = 0\n",
       1},
      {"a quoted part of a header", "# one\n[\"sim" + e_acute + "\"]\n", 2},
      {"a bare key", "# one\n" + e_acute + " = 1\n", 2},
      {"an unquoted value", "x = " + e_acute + "\n", 1},
      {"after a value", "x = 1 " + e_acute + "\n", 1},
      {"after a line-ending backslash", "x = \"\"\"a \\\n   " + e_acute + "\"\"\"\n", 2},
      {"a basic string", "data_dir = \"/home/jos" + e_acute + "\"\n", 0},
      {"a literal string", "data_dir = '/home/jos" + e_acute + "'\n", 0},
      {"a multi-line string", "x = \"\"\"\n" + e_acute + " \\n\"\"\"\n", 0},
      {"a quoted key", "\"" + e_acute + "\" = 1\n", 1},
      {"a comment", "# caf" + e_acute + "\nx = 1 # " + e_acute + "\n", 0},
      {"a string cut short", "x = 'caf" + e_acute + "\ny = 1\n", 1},
      {"a string with a control character", "x = \"caf" + e_acute + "\x1d\"\n", 1},
      {"a string right after a value", "x = 0\"caf" + e_acute + "\"\n", 1},
      {"a string after a string", "x = \"a\" \"caf" + e_acute + "\"\n", 1},
      {"an escaped letter", "x = \"caf\\" + e_acute + "\"\n", 1},
      {"a multi-line string as a key", "\"\"\"caf" + e_acute + "\"\"\" = 1\n", 1},
      {"an array of strings", "x = [\"caf" + e_acute + "\", '" + e_acute + "']\n", 1},
      {"an inline table", "x = {a = \"caf" + e_acute + "\"}\n", 1},
      {"a value then more", "x = \"caf" + e_acute + "\" y\n", 1},
      {"a string then a comment", "x = \"caf" + e_acute + "\" # " + e_acute + "\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const std::optional<ConfigShapeProblem> problem = config_shape_problem(c.text);
    // For accepted text only the shape is checked here, since some rows use keys such as x that
    // parse_config may refuse for other reasons.
    if (c.line == 0) {
      EXPECT_FALSE(problem.has_value()) << problem->what;
      continue;
    }
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->line, c.line);
    // The same text goes through parse_config to show that it really makes the check and passes on
    // the same line.
    const auto config = parse_config(c.text, kSource);
    ASSERT_FALSE(config.ok());
    EXPECT_THAT(config.error(), HasSubstr(".toml:" + std::to_string(c.line) + ": a "));
    EXPECT_THAT(config.error(), HasSubstr("outside ASCII"));
  }
  // One accepted text goes the whole way, to show that the bytes of the character arrive unchanged
  // in the setting.
  const auto accepted = parse_config("data_dir = '/home/jos" + e_acute + "'\n", kSource);
  ASSERT_TRUE(accepted.ok()) << accepted.error();
  EXPECT_EQ(*accepted->data_dir, std::filesystem::path("/home/jos" + e_acute));
}

// Every two-byte character where the configuration takes it reaches the library, which reads it
// soundly there (the sanitizer build checks the "soundly").
TEST(ConfigTest, EveryTwoByteCharacterIsReadSoundlyWhereItIsTaken) {
  // 0x80 to 0x7ff is exactly the range that UTF-8 writes in two bytes.
  for (unsigned code = 0x80; code < 0x800; ++code) {
    // The first byte takes the upper bits and the second the lower six: 0xe9 gives 0xc0 | 3 = 0xc3
    // and 0x80 | 0x29 = 0xa9.
    const std::string letter{static_cast<char>(0xc0 | (code >> 6)),
                             static_cast<char>(0x80 | (code & 0x3f))};
    for (const std::string& text :
         {"privacy = \"" + letter + "\"\n", "privacy = '" + letter + "'\n",
          "privacy = \"\"\"\n" + letter + "\"\"\"\n", "# " + letter + "\n"}) {
      // Refused text never reaches the library, so there is nothing to try. For the rest the
      // result is dropped, because only the reading itself is under test.
      if (config_shape_problem(text)) continue;
      (void)parse_config(text, kSource);
    }
  }
}

TEST(ConfigTest, DotsInStringsAndCommentsAndKeysWithinTheBoundAreNoParts) {
  // If dots inside strings or comments counted as separators, 40,000 of them would go far over the
  // limit.
  const std::string dots(40'000, '.');
  const std::string texts[] = {
      "listen = \"127.0.0.1:8080\" # " + dots,
      "listen = \"" + dots + "127.0.0.1:8080\"",
      "listen = '''\n" + dots + "'''",
      "[" + dotted_parts(kMaxKeyParts) + "]",
  };
  for (const std::string& text : texts) {
    const auto config = parse_config(text, kSource);
    // Some of these texts may be refused for another reason, such as a bad address or an unknown
    // key, so the test rules out only the complaint about parts.
    EXPECT_THAT(config.ok() ? "" : config.error(), Not(HasSubstr("dotted parts")))
        << text.substr(0, 60);
  }
}

TEST(ConfigTest, AFileLargerThanTheBoundIsRefusedUnread) {
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / "config_test_large.toml";
  {
    // The block closes the stream, so the file has its full size before it is loaded.
    std::ofstream out(file, std::ios::binary);
    // A file of nothing but # is one long comment and valid TOML, so its size, one byte over the
    // limit, is the only reason to refuse it.
    out << std::string(kMaxConfigBytes + 1, '#');
  }
  const auto config = load_config(file);
  // The file is removed before the checks, because a failing ASSERT leaves the test at once and
  // would leave it behind.
  std::filesystem::remove(file);
  ASSERT_FALSE(config.ok());
  EXPECT_THAT(config.error(), HasSubstr(file.string() + ": larger than 256 KiB"));
}

}  // namespace
}  // namespace tvremote
