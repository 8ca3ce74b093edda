/*
 * Runs `tvremote send` without a running app and checks what reaches the emitter. Most tests send
 * into a capture file, read its numbers back with capture_numbers and compare them with a pattern
 * built in this process from the same code list. The others use the emitter "none" to look at
 * failures: status 1 when the press or the store fails, 2 when the arguments are refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/app_data.hpp"
#include "ir/code_list.hpp"
#include "ir/pronto.hpp"
#include "runtime/emitters/pulse_pattern.hpp"
#include "runtime/os/os_test_support.hpp"
#include "support/program_run.hpp"

namespace tvremote {
namespace {

using testing_support::ProgramRun;
using testing_support::Stderr;

// What a user sees on stdout; the log goes to stderr.
ProgramRun run_tvremote(const std::vector<std::string>& args) {
  return testing_support::run_tvremote(args, Stderr::Dropped);
}

// The numbers after "carrier", "pulse" and "space" in a capture, in order.
std::vector<std::uint32_t> capture_numbers(const std::filesystem::path& file,
                                           std::uint32_t& carrier) {
  // A file that cannot be opened gives no durations, and without a carrier line the caller's value
  // stays as it was. That is why callers start it at 0.
  std::ifstream in(file);
  std::vector<std::uint32_t> durations;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string keyword;
    std::uint32_t value = 0;
    // Lines without a keyword and a number are passed over: in "# sent" the second word is no
    // number, so the read fails.
    if (!(fields >> keyword >> value)) continue;
    if (keyword == "carrier") carrier = value;
    if (keyword == "pulse" || keyword == "space") durations.push_back(value);
  }
  return durations;
}

class SendCliTest : public ::testing::Test {
 protected:
  // A directory that does not exist yet, so the first run has to create it.
  std::string data_dir() const { return (dir_.path() / "data").string(); }

  testing::TempDir dir_;
};

TEST_F(SendCliTest, VolumeUpModelTwoLandsInTheCaptureFile) {
  const auto capture = dir_.path() / "ir.txt";
  const ProgramRun run = run_tvremote({"send", "CMD_TV_VOLUME_UP", "--model", "2", "--ir",
                                       "capture:" + capture.string(), "--data-dir", data_dir()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");

  // The code list holds the models from index 0, so [1] is model 2.
  const Expected<PulsePattern> expected =
      build_pulse_pattern(*pronto_to_signal(CodeList::CMD_TV_VOLUME_UP[1]));
  ASSERT_TRUE(expected.ok());
  std::uint32_t carrier = 0;
  // This call also fills in the carrier, so it must come before the check of the carrier.
  EXPECT_EQ(capture_numbers(capture, carrier), expected->durations);
  EXPECT_EQ(carrier, expected->carrier_hz);

  const auto mode = std::filesystem::status(data_dir()).permissions();
  // A data directory made by the program is open to its owner alone, mode 0700.
  EXPECT_EQ(mode, std::filesystem::perms::owner_all);
}

TEST_F(SendCliTest, WithoutARunningAppOrAModelItSendsModelOneWhateverIsStored) {
  {
    // The block closes the store before the command runs, so that no app holds the directory and
    // only the stored choice of model 2 is left behind.
    const Expected<AppData> data = open_app_data(std::filesystem::path(data_dir()));
    ASSERT_TRUE(data.ok()) << data.error();
    data->store->set_int("ModelSelectByUser", 2);
  }
  const auto capture = dir_.path() / "ir.txt";
  const ProgramRun run = run_tvremote({"send", "CMD_TV_VOLUME_UP", "--ir",
                                       "capture:" + capture.string(), "--data-dir", data_dir()});
  EXPECT_EQ(run.status, 0);
  const Expected<PulsePattern> model_one =
      build_pulse_pattern(*pronto_to_signal(CodeList::CMD_TV_VOLUME_UP[0]));
  ASSERT_TRUE(model_one.ok());
  std::uint32_t carrier = 0;
  EXPECT_EQ(capture_numbers(capture, carrier), model_one->durations);
}

TEST_F(SendCliTest, WithoutAnEmitterItShowsTheFailureToastAndExitsOne) {
  const ProgramRun run =
      run_tvremote({"send", "CMD_TV_VOLUME_UP", "--ir", "none", "--data-dir", data_dir()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "IR Sensor NOT AVAILABLE \n");
}

TEST_F(SendCliTest, AStoreThatCannotBeWrittenStopsItBeforeAnyKeyPress) {
  // This run is only there to create the store. Its status is 1 because there is no emitter.
  ASSERT_EQ(
      run_tvremote({"send", "CMD_TV_VOLUME_UP", "--ir", "none", "--data-dir", data_dir()}).status,
      1);
  const auto store = dir_.path() / "data" / "store.sqlite3";
  // Opening for both reading and writing changes the file in place. With out alone it would be
  // emptied.
  std::fstream file(store, std::ios::binary | std::ios::in | std::ios::out);
  // Byte 18 of an SQLite file is its write version and byte 19 its read version. Only the first is
  // changed, so the file can still be opened and read.
  file.seekp(18);
  file.put(3);  // a newer format than SQLite writes, which it then opens for reading only
  file.close();

  const ProgramRun run = testing_support::run_tvremote(
      {"send", "CMD_TV_VOLUME_UP", "--ir", "none", "--data-dir", data_dir()}, Stderr::Kept);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("tvremote: store " + store.string() + " is read-only"),
            std::string::npos)
      << run.output;
  // With this emitter a key press would end in the toast, so its absence shows that the command
  // stopped earlier.
  EXPECT_EQ(run.output.find("IR Sensor NOT AVAILABLE"), std::string::npos) << run.output;
}

TEST_F(SendCliTest, APulseFileOrAProntoCodeIsSentInsteadOfAKey) {
  const auto pulses = dir_.path() / "press.txt";
  // As mode2 prints it.
  std::ofstream(pulses) << "Using driver default on device /dev/lirc0\npulse 9000\nspace 4500\n"
                           "pulse 560\nspace 40000\n";
  const std::string volume_up(CodeList::CMD_TV_VOLUME_UP[0]);
  const Expected<PulsePattern> key = build_pulse_pattern(*pronto_to_signal(volume_up));
  ASSERT_TRUE(key.ok());
  // At 38029 Hz a period is about 26.296 us. 9000 us are 342.26 periods, so 342 are sent, which is
  // 8993 us; 4500 becomes 171 periods or 4497 us, and 560 becomes 21 or 552 us. The text line and
  // the closing space of 40000 leave nothing in the expected durations.
  const struct {
    std::vector<std::string> code;
    std::vector<std::uint32_t> sent;
    std::uint32_t carrier;
  } cases[] = {
      // Each duration the nearest whole number of periods of the 38 kHz carrier word.
      {{"--pulses", pulses.string()}, {8993, 4497, 552}, 38029},
      {{"--pronto", volume_up}, key->durations, key->carrier_hz},
  };
  for (const auto& c : cases) {
    // Without its two dashes the option names the capture, pulses.txt or pronto.txt, so neither
    // overwrites the input press.txt.
    const auto capture = dir_.path() / (c.code[0].substr(2) + ".txt");
    std::vector<std::string> args{"send", "--ir", "capture:" + capture.string(), "--data-dir",
                                  data_dir()};
    args.insert(args.end(), c.code.begin(), c.code.end());
    const ProgramRun run = run_tvremote(args);
    EXPECT_EQ(run.status, 0) << c.code[0] << ": " << run.output;
    std::uint32_t carrier = 0;
    EXPECT_EQ(capture_numbers(capture, carrier), c.sent) << c.code[0];
    EXPECT_EQ(carrier, c.carrier) << c.code[0];
  }
}

TEST_F(SendCliTest, BadInputIsRefusedWithExitTwo) {
  // Each row has something different wrong with it. The Pronto code, for one, stops after three
  // words, though its header alone takes four.
  const std::vector<std::vector<std::string>> cases = {
      {"send", "CMD_TV_NO_SUCH_KEY", "--ir", "none", "--data-dir", data_dir()},
      {"send", "CMD_TV_MENU", "--model", "2", "--ir", "none", "--data-dir", data_dir()},
      {"send", "CMD_TV_VOLUME_UP", "--ir", "speaker", "--data-dir", data_dir()},
      {"send", "--pronto", "0000 006D 0001", "--ir", "none", "--data-dir", data_dir()},
      {"send", "--pulses", "/nonexistent/press.txt", "--ir", "none", "--data-dir", data_dir()},
      {"send", "--ir", "none", "--data-dir", data_dir()},
  };
  for (const auto& args : cases) {
    const ProgramRun run = run_tvremote(args);
    EXPECT_EQ(run.status, 2) << args[1] << " " << args[2];
    // Stderr is dropped here, so this says that a refusal prints nothing on stdout.
    EXPECT_EQ(run.output, "");
  }
}

}  // namespace
}  // namespace tvremote
