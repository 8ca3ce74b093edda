/*
 * Runs the real program with options placed before a subcommand and checks that it stops with a
 * usage error and a message saying what to do. Each case also checks for traces the command would
 * have left: catalogue names in the output, a capture file or a data directory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/os/os_test_support.hpp"
#include "support/program_run.hpp"

namespace tvremote::testing_support {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using tvremote::testing::TempDir;
using tvremote::testing::write_bytes;

constexpr int kUsageStatus = 109;  // CLI11's status for arguments a command does not take

// The app's own options given before a subcommand would otherwise be dropped, and the command
// would go to the default data directory.
TEST(AppOptionsCliTest, BeforeASubcommandTheyStopItAndSayWhereTheyGo) {
  TempDir scratch;
  const std::string dir = (scratch.path() / "data").string();
  const std::string capture = (scratch.path() / "ir.txt").string();
  const std::string config = (scratch.path() / "tv.toml").string();
  // The file names the same data directory as the other cases, so a command that ran with this
  // configuration would be caught by the check on `dir` too.
  write_bytes(config, "data_dir = \"" + dir + "\"\n");

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // An option the subcommand knows is answered with the corrected command line, where "..." stands
  // for the command's other arguments; prefs has none here, so no dots appear. An option for
  // starting the app is refused outright.
  const Case cases[] = {
      {{"--data-dir", dir, "prefs"},
       "--data-dir goes after the command: tvremote prefs --data-dir " + dir},
      {{"--config", config, "prefs"}, "--config is for starting the app; prefs does not take it"},
      {{"--ir", "capture:" + capture, "send", "CMD_TV_VOLUME_UP", "--data-dir", dir},
       "--ir goes after the command: tvremote send ... --ir capture:" + capture},
      {{"--data-dir", dir, "send", "CMD_TV_VOLUME_UP", "--ir", "capture:" + capture},
       "--data-dir goes after the command: tvremote send ... --data-dir " + dir},
      {{"--listen", "127.0.0.1:0", "codes"},
       "--listen is for starting the app; codes does not take it"},
      {{"--frame-locked", "prefs", "--data-dir", dir},
       "--frame-locked is for starting the app; prefs does not take it"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = run_tvremote(c.args, Stderr::Kept);
    const std::string what = c.args[0] + " " + c.args[1];
    EXPECT_EQ(run.status, kUsageStatus) << what;
    EXPECT_THAT(run.output, HasSubstr(c.message + "\n")) << what;
    // Holds for every case because the expected messages shorten the key to "..."; the codes
    // command would print such names if it ran.
    EXPECT_THAT(run.output, Not(HasSubstr("CMD_TV_"))) << what << ": the command ran";
    EXPECT_FALSE(std::filesystem::exists(capture)) << what << ": a key was sent";
    EXPECT_FALSE(std::filesystem::exists(dir)) << what << ": the data directory was used";
  }
}

}  // namespace
}  // namespace tvremote::testing_support
