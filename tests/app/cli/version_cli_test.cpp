/*
 * The tests check the version that the built program prints and the build information that the
 * CMake script writes when the source tree has no git data.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runtime/os/os_test_support.hpp"
#include "support/program_run.hpp"

namespace tvremote::testing_support {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using tvremote::testing::TempDir;

TEST(VersionCli, PrintsTheVersionAndTheCommitItWasBuiltFrom) {
  const ProgramRun run = run_tvremote({"--version"}, Stderr::Kept);
  EXPECT_EQ(run.status, 0);
  // The pattern must match the whole output, so an extra line fails the test. Any text that is not
  // empty passes as the commit.
  EXPECT_THAT(run.output, MatchesRegex("tvremote " TVREMOTE_VERSION "\ncommit [^\n]+\n"));
}

TEST(VersionCli, ABuildOutsideGitSaysItsCommitIsUnknown) {
  TempDir tree;  // a source tree unpacked from a tarball: no .git above it
  const std::string output = (tree.path() / "build_info.cpp").string();
  // CMake runs the script on its own here, without configuring a project; the -D definitions must
  // come before -P for the script to see them.
  const ProgramRun written =
      run_program(TVREMOTE_CMAKE,
                  {"-DSOURCE_DIR=" + tree.path().string(), "-DVERSION=1.2.3", "-DOUTPUT=" + output,
                   "-P", std::string(TVREMOTE_SOURCE_DIR) + "/cmake/write_build_info.cmake"});
  ASSERT_EQ(written.status, 0) << written.output;
  std::ifstream in(output);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_THAT(text.str(), HasSubstr("kBuildVersion = \"1.2.3\""));
  EXPECT_THAT(text.str(), HasSubstr("kBuildCommit = \"unknown (built without git)\""));
}

}  // namespace
}  // namespace tvremote::testing_support
