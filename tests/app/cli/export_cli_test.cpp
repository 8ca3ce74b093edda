/*
 * Runs the export command and checks where its text goes, what it refuses, and what it leaves on
 * disk. The expected contents come from the same library functions that make each format, so the
 * formats themselves are not judged here, only their delivery to standard output, a file or a
 * directory. Many tests end by listing the directory, which shows up partial files as well as
 * missing ones.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ir/catalogue_entries.hpp"
#include "ir/export_csv.hpp"
#include "ir/export_flipper.hpp"
#include "ir/export_ir_ctl.hpp"
#include "ir/export_lircd.hpp"
#include "runtime/os/os_test_support.hpp"
#include "support/program_run.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;
using testing_support::ProgramRun;
using testing_support::run_tvremote;
using testing_support::Stderr;

// Lists entries by name without following links, so a symbolic link counts under its own name and
// any leftover file makes the set differ.
std::set<std::string> names_in(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory)) {
    names.insert(item.path().filename().string());
  }
  return names;
}

TEST(ExportCli, SingleFileFormatsGoToStandardOutputOrTheNamedFile) {
  struct Case {
    std::string format;
    int model;
    std::string text;
  };
  const Case cases[] = {
      {"flipper", 1, flipper_file(1)},
      {"lircd", 2, lircd_file(2)},
      {"csv", 1, csv_file(1)},
      {"csv-full", 2, csv_full_file(2)},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::vector<std::string> arguments{"export", "--format", c.format, "--model",
                                             std::to_string(c.model)};
    // Standard error is dropped here because the output is compared whole, and a note to the user
    // would break the match.
    const ProgramRun to_stdout = run_tvremote(arguments, Stderr::Dropped);
    EXPECT_EQ(to_stdout.status, 0);
    EXPECT_EQ(to_stdout.output, c.text);

    const std::filesystem::path file = dir.path() / (c.format + ".out");
    std::vector<std::string> to_file = arguments;
    to_file.insert(to_file.end(), {"--output", file.string()});
    // Standard error is kept this time, so the empty output below means that nothing was printed
    // on either stream.
    const ProgramRun written = run_tvremote(to_file, Stderr::Kept);
    EXPECT_EQ(written.status, 0) << written.output;
    EXPECT_EQ(written.output, "");
    EXPECT_EQ(read_bytes(file), c.text);
  }
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"flipper.out", "lircd.out", "csv.out", "csv-full.out"}))
      << "no partial file is left behind";
}

TEST(ExportCli, CsvNamesTheKeysItHasNoRowFor) {
  // Kept, because the note about left-out keys is what is looked for; the rows come in the same
  // captured text, hence the substring checks.
  const ProgramRun run = run_tvremote({"export", "--format", "csv", "--model", "2"}, Stderr::Kept);
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.output, HasSubstr("tvremote: left out 5 keys whose RC6 frame sets MCE's toggle"));
  EXPECT_THAT(run.output, HasSubstr("(--format csv-full has them): CMD_TV_ACT CMD_TV_LANGUAGE"));
  EXPECT_THAT(run.output, HasSubstr(csv_file(2)));
}

TEST(ExportCli, IrCtlWritesOneFilePerKeyIntoADirectory) {
  TempDir dir;
  // Neither directory exists yet, so the command has to create both levels.
  const std::filesystem::path keys = dir.path() / "keys" / "model2";
  const ProgramRun run = run_tvremote(
      {"export", "--format", "ir-ctl", "--model", "2", "--output", keys.string()}, Stderr::Kept);
  ASSERT_EQ(run.status, 0) << run.output;
  std::set<std::string> expected;
  for (const ExportedFile& file : ir_ctl_files(2)) {
    expected.insert(file.name);
    EXPECT_EQ(read_bytes(keys / file.name), file.text) << file.name;
  }
  // Names go into a set, where two keys sharing a file name would count once; equal sizes show
  // that each key has a file of its own.
  EXPECT_EQ(expected.size(), entries_of_model(2).size());
  EXPECT_EQ(names_in(keys), expected);
}

// A link planted among the files to be written stops the export before any file is written.
TEST(ExportCli, IrCtlWritesNothingWhenOneOfItsNamesIsNotAFile) {
  TempDir dir;
  const std::filesystem::path keys = dir.path() / "keys";
  std::filesystem::create_directories(keys);
  const std::vector<ExportedFile> files = ir_ctl_files(1);
  // Taken from the middle of the list, so an export that checked each name only as it came to it
  // would already have written the first half.
  const std::filesystem::path planted = keys / files.at(files.size() / 2).name;
  // The target does not exist: writing through the link would create it, which the last check
  // would notice.
  std::filesystem::create_symlink(dir.path() / "victim", planted);

  const ProgramRun run =
      run_tvremote({"export", "--format", "ir-ctl", "--output", keys.string()}, Stderr::Kept);
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.output, HasSubstr("cannot write " + planted.string()));
  EXPECT_EQ(names_in(keys), (std::set<std::string>{planted.filename().string()}));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "victim"));
}

TEST(ExportCli, KeepsTheOutputsModeAndNeverWritesThroughWhatIsNotAFile) {
  TempDir dir;
  const std::filesystem::path kept = dir.path() / "kept.csv";
  write_bytes(kept, "old");
  // Mode 0600 is narrower than what a new file usually gets, so a replacement that did not carry
  // the mode over would show.
  std::filesystem::permissions(
      kept, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_EQ(
      run_tvremote({"export", "--format", "csv", "--output", kept.string()}, Stderr::Kept).status,
      0);
  // No --model was given, and the text is that of model 1.
  EXPECT_EQ(read_bytes(kept), csv_file(1));
  EXPECT_EQ(std::filesystem::status(kept).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  const std::filesystem::path victim = dir.path() / "victim";
  write_bytes(victim, "mine");
  const std::filesystem::path link = dir.path() / "link.csv";
  std::filesystem::create_symlink(victim, link);
  // A link to a regular file and a device: neither is replaced or written through, though both
  // could be opened for writing.
  for (const std::string& output : {link.string(), std::string("/dev/null")}) {
    SCOPED_TRACE(output);
    const ProgramRun run =
        run_tvremote({"export", "--format", "csv", "--output", output}, Stderr::Kept);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.output, HasSubstr("cannot write " + output + ": it is not a regular file"));
  }
  EXPECT_EQ(read_bytes(victim), "mine");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"kept.csv", "victim", "link.csv"}))
      << "no partial file is left behind";

  // A dash means standard output, not a file with that name.
  const ProgramRun dash =
      run_tvremote({"export", "--format", "csv", "--output", "-"}, Stderr::Dropped);
  EXPECT_EQ(dash.status, 0);
  EXPECT_EQ(dash.output, csv_file(1));
}

TEST(ExportCli, RefusesWhatItCannotDo) {
  TempDir dir;
  struct Case {
    std::vector<std::string> arguments;
    int status;  // -1: any failure (the option parser's own status)
    std::string message;
  };
  // Status 2 is for a missing directory name and 1 for an output that cannot be written; the
  // option parser's refusals are checked only for being nonzero and for their message.
  const Case cases[] = {
      {{"export", "--format", "ir-ctl"}, 2, "name a directory with --output DIR"},
      {{"export", "--format", "csv", "--output", (dir.path() / "no" / "such.csv").string()},
       1,
       "cannot write "},
      {{"export", "--format", "csv", "--output", dir.path().string()}, 1, "cannot write "},
      {{"export", "--format", "pronto"}, -1, "--format"},
      {{"export", "--format", "csv", "--model", "3"}, -1, "--model"},
      {{"export"}, -1, "--format is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const ProgramRun run = run_tvremote(c.arguments, Stderr::Kept);
    if (c.status == -1) {
      EXPECT_NE(run.status, 0);
    } else {
      EXPECT_EQ(run.status, c.status);
    }
    EXPECT_THAT(run.output, HasSubstr(c.message));
  }
  // Covers the whole table: no refused export made a file, nor the missing directory "no".
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{}) << "nothing is left behind";
}

}  // namespace
}  // namespace tvremote
