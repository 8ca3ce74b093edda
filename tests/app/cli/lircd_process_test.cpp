// Debian's irsend drives the real program through its LIRC socket: what leaves the emitter,
// and what the page shows, are those of a key press of the page.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "ir/catalogue_entries.hpp"
#include "runtime/os/os_test_support.hpp"
#include "support/program_run.hpp"
#include "support/spawned_program.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;
using testing_support::Program;
using testing_support::ProgramRun;

// A capture without its time stamps, which differ from run to run.
std::string signals_in(const std::filesystem::path& capture) {
  // A capture that cannot be opened gives an empty string, and two of those are equal. That is why
  // the tests that compare captures also look for "pulse" in one of them.
  std::ifstream in(capture);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("# sent", 0) != 0) kept += line + "\n";
  return kept;
}

// Gives each test its own directory, with the socket, the data and the captures in it. Skipping in
// SetUp keeps the test body from running, so the tests and irsend() can dereference irsend_
// without asking again.
class LircdProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    irsend_ = testing_support::find_program("irsend");
    if (!irsend_) GTEST_SKIP() << "LIRC's irsend is not installed (scripts/deps --test)";
  }

  // Port 0 lets the system pick a free port, so runs side by side do not collide. The tests read
  // the real one from the program's start line.
  std::vector<std::string> app_args(const std::string& ir) const {
    return {"--listen", "127.0.0.1:0",    "--data-dir",    (dir_.path() / "data").string(), "--ir",
            ir,         "--lircd-socket", socket_.string()};
  }
  // The words are taken by value because the socket option is put in front of them: {"LIST",
  // "learned", ""} is run as -d SOCKET LIST learned "".
  ProgramRun irsend(std::vector<std::string> words) const {
    words.insert(words.begin(), {"-d", socket_.string()});
    return testing_support::run_program(*irsend_, words);
  }

  TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialized in the order of
  // their declaration.
  std::filesystem::path socket_ = dir_.path() / "lircd.socket";
  std::optional<std::filesystem::path> irsend_;
};

TEST_F(LircdProcessTest, EachModelsRemoteSendsWhatTheSendCommandSends) {
  const std::filesystem::path capture = dir_.path() / "app.txt";
  Program app(app_args("capture:" + capture.string()));
  // Waiting for the start line keeps irsend from being run before the program is up.
  ASSERT_NE(testing_support::start_line_of(app.read_until(testing_support::kStartLine)).port, 0);
  for (const int model : {1, 2}) {
    // A remote's name holds the model and the carrier, here tvremote-model1-38029hz and
    // tvremote-model2-38029hz. A key of another carrier is under another remote, as CMD_TV_MUTE of
    // model 1 is under 38381hz below.
    const std::string remote = "tvremote-model" + std::to_string(model) + "-38029hz";
    const ProgramRun sent = irsend({"SEND_ONCE", remote, "CMD_TV_POWER_TOGGLE"});
    EXPECT_EQ(sent.status, 0) << sent.output;
  }
  // The same presses on their own, with no app to hand them to.
  const std::filesystem::path alone = dir_.path() / "alone.txt";
  // The models come in the same order as above because the captures are compared as whole texts.
  // Both runs name one capture file, so the second has to add to what the first left.
  for (const int model : {1, 2}) {
    const ProgramRun sent = testing_support::run_tvremote(
        {"send", "CMD_TV_POWER_TOGGLE", "--model", std::to_string(model), "--ir",
         "capture:" + alone.string(), "--data-dir", (dir_.path() / "other").string()},
        testing_support::Stderr::Kept);
    ASSERT_EQ(sent.status, 0) << sent.output;
  }
  EXPECT_EQ(signals_in(capture), signals_in(alone));
  EXPECT_THAT(signals_in(capture), HasSubstr("pulse"));
  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(), 0);
  // A normal end on SIGTERM also removes the socket file.
  EXPECT_FALSE(std::filesystem::exists(socket_));
}

TEST_F(LircdProcessTest, TheLearnedKeysAreListedAndSentAsTheSendCommandSendsThem) {
  // The seven durations alternate between pulse and space, beginning and ending with a pulse.
  const std::string learned =
      "Filetype: IR signals file\nVersion: 1\nname: Netflix\ntype: raw\nfrequency: 38000\n"
      "duty_cycle: 0.330000\ndata: 9000 4500 560 1690 560 560 560\n";
  // Both directories get the same file: "data" is the app's, "other" belongs to the send command
  // that runs on its own. Setting the permissions outright leaves read and write for the owner
  // alone, whatever the umask is.
  for (const char* data : {"data", "other"}) {
    std::filesystem::create_directories(dir_.path() / data);
    std::ofstream(dir_.path() / data / "learned.ir") << learned;
    std::filesystem::permissions(
        dir_.path() / data / "learned.ir",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  const std::filesystem::path capture = dir_.path() / "app.txt";
  Program app(app_args("capture:" + capture.string()));
  ASSERT_NE(testing_support::start_line_of(app.read_until(testing_support::kStartLine)).port, 0);
  const ProgramRun listed = irsend({"LIST", "learned", ""});
  EXPECT_EQ(listed.status, 0) << listed.output;
  // The only learned key is listed with code 1, written as 16 hex digits.
  EXPECT_THAT(listed.output, HasSubstr("0000000000000001 Netflix"));
  const ProgramRun sent = irsend({"SEND_ONCE", "learned", "Netflix"});
  EXPECT_EQ(sent.status, 0) << sent.output;
  // This refusal must leave no trace in the capture, which is compared below with that of a single
  // Netflix press.
  const ProgramRun unknown = irsend({"SEND_ONCE", "learned", "Hulu"});
  EXPECT_NE(unknown.status, 0);
  EXPECT_THAT(unknown.output, HasSubstr("unknown command: \"Hulu\""));

  const std::filesystem::path alone = dir_.path() / "alone.txt";
  const ProgramRun by_hand = testing_support::run_tvremote(
      {"send", "--learned", "Netflix", "--ir", "capture:" + alone.string(), "--data-dir",
       (dir_.path() / "other").string()},
      testing_support::Stderr::Kept);
  ASSERT_EQ(by_hand.status, 0) << by_hand.output;
  EXPECT_EQ(signals_in(capture), signals_in(alone));
  EXPECT_THAT(signals_in(capture), HasSubstr("pulse"));
  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(), 0);
}

TEST_F(LircdProcessTest, AFailedSendIsLircdsErrorAndThePagesToast) {
  Program app(app_args("none"));
  const testing_support::StartLine start =
      testing_support::start_line_of(app.read_until(testing_support::kStartLine));
  ASSERT_NE(start.port, 0);
  // With the emitter "none" the key is known but cannot be sent, so the error is about the
  // transmission and not about the name.
  const ProgramRun failed = irsend({"SEND_ONCE", "tvremote-model1-38381hz", "CMD_TV_MUTE"});
  EXPECT_NE(failed.status, 0);
  EXPECT_THAT(failed.output, HasSubstr("transmission failed"));
  // The press vibrated (the stored haptic setting's default) and showed the failure toast.
  testing_support::RawConnection page(start.port);
  // The page connects only after the failed press, so the stream has to tell a newcomer about the
  // toast and the vibration that came before. The token is the one from the start line.
  page.send("GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(start.port) +
            "\r\nAuthorization: Bearer " + start.token + "\r\n\r\n");
  // Reading stops at the toast's text or when the watchdog's time is up, without waiting for the
  // stream to end.
  const std::string events =
      page.receive(testing_support::kProgramWatchdog, "IR Sensor NOT AVAILABLE ");
  EXPECT_THAT(events, HasSubstr("IR Sensor NOT AVAILABLE "));
  EXPECT_THAT(events, HasSubstr("\"vibrations\":1"));
  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(), 0);
}

TEST_F(LircdProcessTest, IrwHearsAKeyThatTheReceiverHears) {
  const auto irw = testing_support::find_program("irw");
  if (!irw) GTEST_SKIP() << "LIRC's irw is not installed (scripts/deps --test)";
  const std::filesystem::path heard = dir_.path() / "heard.txt";
  // Opening the stream creates the file, so it is there when the app starts with it as its
  // receiver.
  std::ofstream recording(heard);
  std::vector<std::string> args = app_args("none");
  args.insert(args.end(), {"--ir-receive", "file:" + heard.string()});
  Program app(args);
  ASSERT_NE(testing_support::start_line_of(app.read_until(testing_support::kStartLine)).port, 0);
  Program watcher(irw->string(), {socket_.string()});
  // The key once each time, as ir-ctl --receive writes it, until irw has connected and heard it.
  std::string mute;
  for (const CatalogueEntry* entry : entries_of_model(1)) {
    if (entry->key != "CMD_TV_MUTE") continue;
    // Even places are pulses and odd ones spaces: 9000, 4500, 560 would become "+9000 -4500 +560
    // ".
    for (std::size_t i = 0; i < entry->sent.size(); ++i)
      mute += (i % 2 == 0 ? "+" : "-") + std::to_string(entry->sent[i]) + " ";
    mute += "\n# timeout 125000\n";
  }
  // irw prints the code, the repeat count, the key and the remote. A count of 00 is a first press,
  // not a repeat.
  const std::regex line("000000000000003a 00 CMD_TV_MUTE tvremote-model1-38381hz\n");
  std::string printed;
  // Nothing shows when irw has connected, and a key heard before that would not reach it, so the
  // key is written again on each pass. With 100 waits of up to 200 ms the loop gives up after
  // about 20 seconds.
  for (int tries = 0; tries < 100 && !std::regex_search(printed, line); ++tries) {
    // Without the flush the text could stay in this stream's buffer, where the app cannot read it.
    recording << mute << std::flush;
    printed = watcher.read_until(line, std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(std::regex_search(printed, line)) << printed;
  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(), 0);
}

TEST_F(LircdProcessTest, APortAloneListensOnLoopbackForIrsendOverTcp) {
  Program app({"--listen", "127.0.0.1:0", "--data-dir", (dir_.path() / "data").string(), "--ir",
               "none", "--lircd-listen", "0"});
  // The dots are escaped to match only themselves, and the group takes the port that the system
  // chose for "0".
  const std::regex listening("LIRC clients are answered on 127\\.0\\.0\\.1:(\\d+)\n");
  std::smatch port;
  // The match results point into this string, so it must outlive them and cannot be a temporary.
  const std::string output = app.read_until(listening);
  ASSERT_TRUE(std::regex_search(output, port, listening)) << output;
  // The fixture's irsend() would add the socket option, so the program is run directly with a TCP
  // address.
  const ProgramRun listed = testing_support::run_program(
      *irsend_, {"--address=127.0.0.1:" + port[1].str(), "LIST", "", ""});
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_THAT(listed.output, HasSubstr("tvremote-model1-38029hz"));
  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(), 0);
}

// Needs no irsend and so stays outside the fixture, which would skip it where LIRC is not
// installed.
TEST(LircdProcessStart, ASocketPathInUseStopsTheStart) {
  TempDir dir;
  const std::filesystem::path taken = dir.path() / "taken";
  // The temporary stream closes at the end of the statement and leaves an ordinary file at the
  // socket's path.
  std::ofstream(taken) << "not a socket";
  Program app({"--listen", "127.0.0.1:0", "--data-dir", (dir.path() / "data").string(), "--ir",
               "none", "--lircd-socket", taken.string()});
  // No start line is awaited here: the program has to end by itself, and what it printed is read
  // afterwards.
  EXPECT_EQ(app.wait_exit(), 1);
  EXPECT_THAT(app.read_all(), HasSubstr("--lircd-socket " + taken.string() + ": in use"));
}

}  // namespace
}  // namespace tvremote
