#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/os/os_test_support.hpp"
#include "support/program_run.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;
using testing::write_bytes;
using testing_support::ProgramRun;
using testing_support::Stderr;

ProgramRun run_tvremote(const std::vector<std::string>& args) {
  return testing_support::run_tvremote(args, Stderr::Kept);
}

TEST(DecodeFileCli, NamesTheKeysOfWhatTheAppSent) {
  TempDir dir;
  const std::string capture = (dir.path() / "capture.txt").string();
  const std::string data_dir = (dir.path() / "data").string();
  for (const char* key : {"CMD_TV_VOLUME_UP", "CMD_TV_VOLUME_DOWN", "CMD_TV_ACT"}) {
    const ProgramRun sent = run_tvremote(
        {"send", key, "--model", "2", "--ir", "capture:" + capture, "--data-dir", data_dir});
    ASSERT_EQ(sent.status, 0) << sent.output;
  }
  const ProgramRun run = run_tvremote({"decode", "--file", capture});
  EXPECT_EQ(run.status, 0) << run.output;
  // Each send is a "# sent" line, the carrier, then its pulses and spaces; a 125 ms space
  // parts it from the one before.
  EXPECT_EQ(run.output,
            "signal 1, lines 3-70, carrier 38029 Hz: samsung32 device=07 command=07\n"
            "  CMD_TV_VOLUME_UP models 1 and 2\n"
            "signal 2, lines 73-139, carrier 38029 Hz: samsung32 device=07 command=0B\n"
            "  CMD_TV_VOLUME_DOWN models 1 and 2\n");
  // The RC6 code has another carrier, so the capture went on in a file of its own.
  const ProgramRun second =
      run_tvremote({"decode", "--file", (dir.path() / "capture-2.txt").string()});
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(second.output,
            "signal 1, lines 3-63, carrier 36045 Hz: rc6-6-32 information=80 41 A7 66\n"
            "  CMD_TV_ACT model 2\n");
}

TEST(DecodeFileCli, RefusesBadInputWithStatusTwo) {
  TempDir dir;
  const std::string bad = (dir.path() / "bad.txt").string();
  write_bytes(bad, "pulse 4500\nspace 4500\npulse five\n");
  const std::string noise = (dir.path() / "noise.txt").string();
  write_bytes(noise, "+300 -300 +300\n");
  const std::string empty = (dir.path() / "empty.txt").string();
  write_bytes(empty, "");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"decode", "--file", bad}, bad + ": line 3: \"five\" is not a number"},
      {{"decode", "--file", (dir.path() / "missing.txt").string()}, "cannot read "},
      {{"decode", "--file", dir.path().string()}, "cannot read "},
      {{"decode", "--file", noise}, "signal 1, line 1: not decoded: "},
      {{"decode", "--file", empty}, empty + ": no pulse in the text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const ProgramRun run = run_tvremote(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.output, HasSubstr(c.message));
  }
  // A Pronto text and a file are two ways to say what to decode; one is needed.
  EXPECT_NE(run_tvremote({"decode", "0000 006D", "--file", noise}).status, 0);
  EXPECT_NE(run_tvremote({"decode"}).status, 0);
}

}  // namespace
}  // namespace tvremote
