/*
 * Runs the built tvremote binary through a shell and judges it from outside: exit status, standard
 * output, the capture file and the mode of the data directory. Each test passes its arguments to
 * run_tvremote and works in a directory of its own under the test temp path. The statuses told
 * apart are 0 for a sent signal, 1 for a failed send and 2 for refused input.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ir/code_list.hpp"
#include "ir/pronto.hpp"
#include "runtime/pulse_pattern.hpp"

namespace tvremote {
namespace {

// `status` stays -1 when the pipe cannot be opened or the shell does not exit normally, so it
// never equals an expected exit status.
struct ProgramRun {
  int status = -1;
  std::string out;
};

// Single quotes keep the shell from expanding anything. A quote inside the argument closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& arg) {
  std::string text = "'";
  for (char c : arg) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

// Runs the real program; `timeout` is the watchdog, so a hung run fails instead of hanging.
ProgramRun run_tvremote(const std::vector<std::string>& args) {
  std::string command = "timeout 60 " + quoted(TVREMOTE_BINARY);
  for (const std::string& arg : args) command += " " + quoted(arg);
  // Standard error is dropped, so `out` holds standard output alone and the tests can compare it
  // exactly.
  command += " 2>/dev/null";
  ProgramRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  // Reads to the end before pclose; a child blocked on a full pipe would otherwise never finish.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The numbers after "carrier", "pulse" and "space" in a capture, in order.
std::vector<std::uint32_t> capture_numbers(const std::filesystem::path& file,
                                           std::uint32_t& carrier) {
  std::ifstream in(file);
  std::vector<std::uint32_t> durations;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string keyword;
    std::uint32_t value = 0;
    // Lines that are not a word followed by a number are skipped, so other text in the capture
    // does no harm.
    if (!(fields >> keyword >> value)) continue;
    if (keyword == "carrier") carrier = value;
    if (keyword == "pulse" || keyword == "space") durations.push_back(value);
  }
  return durations;
}

class SendCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is named after the test and emptied first, so files from an earlier run cannot
    // satisfy a check.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(::testing::TempDir()) / "send_cli" / test->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  std::string data_dir() const { return (dir_ / "data").string(); }

  std::filesystem::path dir_;
};

TEST_F(SendCliTest, VolumeUpModelTwoLandsInTheCaptureFile) {
  const auto capture = dir_ / "ir.txt";
  const ProgramRun run = run_tvremote({"send", "CMD_TV_VOLUME_UP", "--model", "2", "--ir",
                                       "capture:" + capture.string(), "--data-dir", data_dir()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");

  // Models count from 1 on the command line and from 0 in the code list, so --model 2 is entry
  // [1].
  const Expected<PulsePattern> expected =
      build_pulse_pattern(*pronto_to_signal(CodeList::CMD_TV_VOLUME_UP[1]));
  ASSERT_TRUE(expected.ok());
  std::uint32_t carrier = 0;
  EXPECT_EQ(capture_numbers(capture, carrier), expected->durations);
  EXPECT_EQ(carrier, expected->carrier_hz);

  // SetUp does not create the data directory, so the run made it. The comparison is exact: one
  // permission bit for group or others fails it.
  const auto mode = std::filesystem::status(data_dir()).permissions();
  EXPECT_EQ(mode, std::filesystem::perms::owner_all);
}

TEST_F(SendCliTest, WithoutAnEmitterItShowsTheFailureToastAndExitsOne) {
  const ProgramRun run =
      run_tvremote({"send", "CMD_TV_VOLUME_UP", "--ir", "none", "--data-dir", data_dir()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "IR Sensor NOT AVAILABLE \n");
}

TEST_F(SendCliTest, BadInputIsRefusedWithExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"send", "CMD_TV_NO_SUCH_KEY", "--ir", "none", "--data-dir", data_dir()},
      {"send", "CMD_TV_MENU", "--model", "2", "--ir", "none", "--data-dir", data_dir()},
      {"send", "CMD_TV_VOLUME_UP", "--ir", "speaker", "--data-dir", data_dir()},
  };
  // The message prints args[3] because that is the model in the second case and the emitter in the
  // third.
  for (const auto& args : cases) {
    const ProgramRun run = run_tvremote(args);
    EXPECT_EQ(run.status, 2) << args[1] << " " << args[3];
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace tvremote
