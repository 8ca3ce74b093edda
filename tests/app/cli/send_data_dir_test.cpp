/*
 * These tests pin down how the data directory is chosen and made ready. The first feeds
 * locate_data_dir a made-up environment and compares only the path it picks. The others let
 * prepare_data_dir work on real scratch directories and look at the modes it leaves or the error
 * it gives. No test reads the real environment for a path it checks: they pass a map through
 * lookup or name the directory outright.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/data/data_dir.hpp"
#include "runtime/os/os_test_support.hpp"

namespace tvremote {
namespace {

using Environment = std::map<std::string, std::string>;

// The returned function keeps a reference to the map and hands out pointers into its strings, so
// the map must outlive it and stay unchanged. An absent name gives null, while a variable set to
// nothing gives an empty string; the cases below need that difference.
EnvironmentLookup lookup(const Environment& environment) {
  return [&environment](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
}

TEST(DataDirTest, ChosenDirectoryThenXdgDataHomeThenHome) {
  struct Case {
    const char* what;
    std::optional<std::filesystem::path> chosen;
    Environment environment;
    std::filesystem::path expected;
  };
  // The rows go down the order of preference. A relative or empty XDG_DATA_HOME counts as unset,
  // so "xdg" with HOME=/home/u ends at /home/u/.local/share/tvremote.
  const Case cases[] = {
      {"chosen wins",
       "/srv/remote",
       {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}},
       "/srv/remote"},
      {"xdg", std::nullopt, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/xdg/tvremote"},
      {"relative xdg ignored",
       std::nullopt,
       {{"XDG_DATA_HOME", "xdg"}, {"HOME", "/home/u"}},
       "/home/u/.local/share/tvremote"},
      {"empty xdg ignored",
       std::nullopt,
       {{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
       "/home/u/.local/share/tvremote"},
  };
  for (const Case& c : cases) {
    const Expected<std::filesystem::path> dir = locate_data_dir(c.chosen, lookup(c.environment));
    ASSERT_TRUE(dir.ok()) << c.what << ": " << dir.error();
    EXPECT_EQ(*dir, c.expected) << c.what;
  }
  const Environment nothing;
  // With no variable to fall back on, no choice and an empty chosen path both end in an error, not
  // in a path relative to the working directory.
  EXPECT_FALSE(locate_data_dir(std::nullopt, lookup(nothing)).ok());
  EXPECT_FALSE(locate_data_dir(std::filesystem::path(), lookup(nothing)).ok());
}

TEST(DataDirTest, MissingLevelsAreCreatedPrivateAndExistingOnesLeftAlone) {
  const testing::TempDir scratch;
  const std::filesystem::path& base = scratch.path();
  // The base gets mode 0750, unlike the 0700 expected of new levels, so a change to an existing
  // directory would show.
  std::filesystem::permissions(base, std::filesystem::perms::owner_all |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec);
  const Environment home{{"HOME", base.string()}};

  const Expected<std::filesystem::path> dir = prepare_data_dir(std::nullopt, lookup(home));

  ASSERT_TRUE(dir.ok()) << dir.error();
  for (const auto& level : {base / ".local", base / ".local" / "share", *dir}) {
    EXPECT_EQ(std::filesystem::status(level).permissions(), std::filesystem::perms::owner_all)
        << level;
  }
  EXPECT_EQ(std::filesystem::status(base).permissions() & std::filesystem::perms::group_read,
            std::filesystem::perms::group_read);
  EXPECT_TRUE(prepare_data_dir(*dir).ok());  // a second time finds it ready
}

// Another user cannot be played here: the check is on the mode, which a test can set.
TEST(DataDirTest, ADirectoryThatOtherUsersMayWriteIsRefused) {
  struct Case {
    std::filesystem::perms mode;
    const char* shown;  // empty: accepted
  };
  using std::filesystem::perms;
  // The shown mode is the octal sum of the bits: 0700 with others' write (2) and execute (1) gives
  // 0703. Write permission for group or others is refused; read and execute alone, as in 0755, are
  // accepted.
  const Case cases[] = {
      {perms::all, "0777"},
      {perms::owner_all | perms::group_all | perms::others_read | perms::others_exec, "0775"},
      {perms::owner_all | perms::others_write | perms::others_exec, "0703"},
      {perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
           perms::others_exec,
       ""},
      {perms::owner_all, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // A new directory for each row keeps one row's mode from affecting the next.
    const testing::TempDir scratch;
    std::filesystem::permissions(scratch.path(), c.mode);
    const Expected<std::filesystem::path> dir = prepare_data_dir(scratch.path());
    if (*c.shown == '\0') {
      EXPECT_TRUE(dir.ok()) << dir.error();
      continue;
    }
    ASSERT_FALSE(dir.ok());
    EXPECT_NE(dir.error().find(scratch.path().string() + " may be changed by other users (mode " +
                               c.shown + ")"),
              std::string::npos)
        << dir.error();
  }
}

TEST(DataDirTest, FileInTheWayIsAClearError) {
  const testing::TempDir scratch;
  const std::filesystem::path& base = scratch.path();
  // The temporary stream closes at the end of the statement, leaving a regular file where a parent
  // directory is needed. The error must name that parent, not the longer path that was asked for.
  std::ofstream(base / "file") << "x";

  const Expected<std::filesystem::path> dir = prepare_data_dir(base / "file" / "tvremote");

  ASSERT_FALSE(dir.ok());
  EXPECT_NE(dir.error().find((base / "file").string() + " is in the way and is not a directory"),
            std::string::npos)
      << dir.error();
}

}  // namespace
}  // namespace tvremote
