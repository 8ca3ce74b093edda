/*
 * Runs the tvremote program with different arguments and checks its exit status and its output,
 * with stderr included. Expected codes are taken from CodeList and the shared frames table rather
 * than copied here, so the tests check that the commands print what the catalogue holds. Refusals
 * are matched by a part of their message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ir/code_list.hpp"
#include "ir/shared_frames.hpp"
#include "support/program_run.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using testing_support::ProgramRun;
using testing_support::Stderr;

// The messages go to stderr, so the tests read both streams.
ProgramRun run_tvremote(const std::vector<std::string>& args) {
  return testing_support::run_tvremote(args, Stderr::Kept);
}

TEST(CliCatalogue, CodesListsEveryEntryInFieldOrder) {
  const ProgramRun run = run_tvremote({"codes"});
  ASSERT_EQ(run.status, 0) << run.output;
  std::istringstream lines(run.output);
  std::string line;
  std::size_t count = 0;
  for (const CodeField& field : CodeList::fields()) {
    // Entries are numbered from 1 in the output: the code at index 1 is printed as the field name,
    // 2 and the code, separated by tabs.
    for (std::size_t i = 0; i < field.codes.size(); ++i, ++count) {
      ASSERT_TRUE(std::getline(lines, line));
      EXPECT_EQ(line, std::string(field.name) + '\t' + std::to_string(i + 1) + '\t' +
                          std::string(field.codes[i]));
    }
  }
  // The loop would agree with a catalogue of any size, so the fixed total catches entries that
  // were added or lost.
  EXPECT_EQ(count, 422U);
  EXPECT_FALSE(std::getline(lines, line)) << "extra line: " << line;
}

TEST(CliCatalogue, CodesPrintsTheSharedFramesTableThatTheIrToolsPageShows) {
  const ProgramRun run = run_tvremote({"codes", "--shared-frames"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, shared_frames_markdown());
}

TEST(CliCatalogue, CodePrintsOneEntryAndRefusesWhatIsNotThere) {
  // Without --model the first entry is printed; --model 2 selects index 1.
  EXPECT_EQ(run_tvremote({"code", "CMD_TV_VOLUME_UP"}).output,
            std::string(CodeList::CMD_TV_VOLUME_UP[0]) + '\n');
  EXPECT_EQ(run_tvremote({"code", "CMD_TV_ACT", "--model", "2"}).output,
            std::string(CodeList::CMD_TV_ACT[1]) + '\n');

  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Model 2 is refused only for a key that lacks such an entry, whereas the refusal of model 3
  // names the option itself.
  const Case refused[] = {
      {{"code", "CMD_TV_NOPE"}, "no key \"CMD_TV_NOPE\" in the catalogue"},
      {{"code", "CMD_TV_MENU", "--model", "2"}, "CMD_TV_MENU has no entry for model 2"},
      {{"code", "CMD_TV_MUTE", "--model", "3"}, "--model"},
      {{"code"}, "KEY is required"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.message);
    const ProgramRun run = run_tvremote(c.arguments);
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.output, HasSubstr(c.message));
  }
}

TEST(CliCatalogue, DecodeNamesTheFrameOrExitsTwo) {
  struct Case {
    std::string_view pronto;
    int status;
    std::string output;
  };
  // The last two rows fail at different stages. Three words are too few for a Pronto header; the
  // six-word code has a full header and the one burst pair it announces, so it is refused only
  // when its leader mark is decoded.
  const Case cases[] = {
      {CodeList::CMD_NUM_1[0], 0, "carrier 38381 Hz\nsamsung32 device=07 command=04\n"},
      {CodeList::CMD_TV_AUDIO[0], 0, "carrier 38029 Hz\nsamsung32 device=05 command=3D\n"},
      {CodeList::CMD_TV_ACT[1], 0, "carrier 36045 Hz\nrc6-6-32 information=80 41 A7 66\n"},
      {"0000 006D 0000", 2, "not a valid Pronto code: only 3 words"},
      {"0000 006D 0000 0001 0010 0010", 2, "cannot be decoded: leader mark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pronto);
    const ProgramRun run = run_tvremote({"decode", std::string(c.pronto)});
    EXPECT_EQ(run.status, c.status);
    EXPECT_THAT(run.output, HasSubstr(c.output));
  }
}

TEST(CliCatalogue, HelpDescribesEveryCommand) {
  const ProgramRun run = run_tvremote({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* command : {"codes", "code", "decode"})
    EXPECT_THAT(run.output, HasSubstr(command));
  // The option belongs to one command, so it is looked for in that command's own help.
  EXPECT_THAT(run_tvremote({"code", "--help"}).output, HasSubstr("--model"));
}

}  // namespace
}  // namespace tvremote
