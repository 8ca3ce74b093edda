/*
 * These tests start the real tvremote program and judge it from outside, by its output, HTTP
 * answers, files and exit code. A typical test builds its arguments with the fixture, reads up to
 * the start line to learn the port and token, sends requests, then signals the program and waits
 * for exit code 0. The fixture's directory holds the data, captures and configurations, and it is
 * also how a second tvremote process, such as a send or learn command, finds the running one.
 * Reading the start line has to come first, because the port is picked at run time.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/data/app_data.hpp"
#include "ir/code_list.hpp"
#include "ir/pronto.hpp"
#include "support/program_run.hpp"
#include "support/raw_http.hpp"
#include "support/spawned_program.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

using testing_support::kStartLine;
using testing_support::Program;
using testing_support::request;
using testing_support::start_line_of;
using testing_support::StartLine;
// Every wait on the program is bounded, so a program that hangs fails the test.
constexpr auto kWatchdog = testing_support::kProgramWatchdog;

// Each test works in its own directory, named by process id and test name, so that test processes
// running side by side do not share data or a running app.
class ServeProcessTest : public ::testing::Test {
 protected:
  ServeProcessTest()
      : dir_(std::filesystem::temp_directory_path() /
             ("tvremote-serve-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    // A directory left by an earlier process with the same id would bring in old stored state, so
    // it is cleared first.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~ServeProcessTest() override { std::filesystem::remove_all(dir_); }

  // Port 0 lets the system pick a free port, which is why tests read the real one from the start
  // line. The extra options go after the common ones.
  std::vector<std::string> args(std::vector<std::string> more = {},
                                std::string listen = "127.0.0.1:0") const {
    std::vector<std::string> all{"--listen", std::move(listen), "--data-dir",
                                 (dir_ / "data").string()};
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }

  // A configuration in which no interstitial or app-open ad fills, so none covers a dialog.
  std::string no_ads_config() const {
    const std::filesystem::path file = dir_ / "no-ads.toml";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is handed to a program.
    std::ofstream(file)
        << "[sim.admob.interstitial]\nfill = 0\n[sim.audience_network.interstitial]\nfill = 0\n"
           "[sim.ironsource.interstitial]\nfill = 0\n[sim.admob.app_open]\nfill = 0\n";
    return file.string();
  }

  // Programs are locals of the test body and are gone before the fixture's destructor removes this
  // directory.
  std::filesystem::path dir_;
};

TEST_F(ServeProcessTest, PrintsTheAddressAndEndsCleanlyOnSigterm) {
  Program app(args({"--ir", "none"}));
  // Waiting for the start line makes sure the signal meets a program that is already serving, not
  // one still starting.
  EXPECT_TRUE(std::regex_search(app.read_until(kStartLine), kStartLine));
  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(), 0);
}

TEST_F(ServeProcessTest, ASecondInstanceOnTheSameDataRefusesToStart) {
  Program first(args({"--ir", "none"}));
  ASSERT_TRUE(std::regex_search(first.read_until(kStartLine), kStartLine));
  // Both instances ask for port 0, so the port cannot clash: the shared data directory is the only
  // reason left to refuse.
  Program second(args({"--ir", "none"}));
  EXPECT_EQ(second.wait_exit(), 1);
  EXPECT_THAT(second.read_all(), HasSubstr("already running"));
  // SIGINT must end the app as cleanly as the SIGTERM used elsewhere.
  first.signal(SIGINT);
  EXPECT_EQ(first.wait_exit(), 0);
}

TEST_F(ServeProcessTest, SigtermEndsTheAppAtOnceWhateverItsClientsDo) {
  Program app(args({"--ir", "none"}));
  const StartLine start = start_line_of(app.read_until(kStartLine));
  ASSERT_NE(start.port, 0);
  const std::string host = "Host: 127.0.0.1:" + std::to_string(start.port) + "\r\n";
  // An open page, so that the app runs, with its event stream.
  testing_support::RawConnection page(start.port);
  // The empty line completes this request, and the event stream it opens then stays open until the
  // app ends.
  page.send("GET /api/events HTTP/1.1\r\n" + host + "Authorization: Bearer " + start.token +
            "\r\n\r\n");
  // A blank line ends a server-sent event, so this waits for one whole state event, which proves
  // the stream is live before the signal.
  ASSERT_THAT(page.receive(kWatchdog, "\"quit\":false}\n\n"), HasSubstr("event: state"));
  // And one that never finishes its request.
  testing_support::RawConnection trickling(start.port);
  // Only the header line ends here; the empty line that would finish the request never comes, so
  // the server is left waiting for more.
  trickling.send("GET /api/state HTTP/1.1\r\n" + host + "X-Slow: 1\r\n");

  // The clock is read before the signal so that the measured time covers the whole shutdown. A
  // shutdown that waited for either client to finish would pass the one-second bound.
  const auto signalled = std::chrono::steady_clock::now();
  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1s);
}

// A second process on the store's file, holding its write lock for as long as it lives.
class StoreWriteLock {
 public:
  // The constructor reports no error itself. If the open or the lock fails, held() is false, so a
  // test must check it before relying on the lock.
  explicit StoreWriteLock(const std::filesystem::path& file) {
    sqlite3_open(file.c_str(), &db_);
    // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would take it only at the first
    // write, and the app could still write until then.
    held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Closing the connection rolls back the open transaction, which releases the lock.
  ~StoreWriteLock() { sqlite3_close(db_); }
  // A copy would close the same database handle a second time.
  StoreWriteLock(const StoreWriteLock&) = delete;
  StoreWriteLock& operator=(const StoreWriteLock&) = delete;
  bool held() const { return held_; }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

TEST_F(ServeProcessTest, SigtermEndsTheAppAtOnceWhileATapWaitsForAnotherProcesssStoreLock) {
  // No interstitial fills, so none covers the question after the test send.
  Program app(args({"--ir", "none", "--scene", "test", "--config", no_ads_config()}));
  const StartLine start = start_line_of(app.read_until(kStartLine));
  ASSERT_NE(start.port, 0);
  const std::string click = "/api/click";
  // The loading screen leads to the testing screen once its bar is full.
  const auto give_up = std::chrono::steady_clock::now() + kWatchdog;
  // Clicks the power test button until the app accepts it, since the button cannot be clicked
  // while the loading screen is up. Both calls share one deadline. The result is the last status,
  // or 0 if the deadline had passed before the first try.
  const auto ask_if_it_works = [&] {
    int status = 0;
    while (status != 200 && std::chrono::steady_clock::now() < give_up) {
      status = testing_support::status_of(
          request(start, "POST", click, R"({"object":"testIrPowerBtn"})"));
    }
    return status;
  };
  ASSERT_EQ(ask_if_it_works(), 200);
  // The lock is taken after the question is on screen and before it is answered, so the answer is
  // what runs into it. It stays held to the end of the test, and so cannot free the waiting tap
  // later on.
  const StoreWriteLock neighbour(dir_ / "data" / "store.sqlite3");
  ASSERT_TRUE(neighbour.held());
  // The first answer is left to run its full course: the app gives up waiting for the lock and
  // reports why. This shows that the click really needs the store.
  const std::string refused = request(start, "POST", click, R"({"object":"yesBtn"})");
  EXPECT_EQ(testing_support::status_of(refused), 500) << refused;
  EXPECT_THAT(refused, HasSubstr("is locked by another process"));

  // The question is asked again, and this click succeeds although the lock is still held.
  ASSERT_EQ(ask_if_it_works(), 200);
  // The helper used above returns only with an answer, so this tap goes over a raw connection that
  // lets the test go on while the app waits.
  testing_support::RawConnection tap(start.port);
  // Content-Length is computed from this text, 19 bytes here; a larger number would leave the
  // server waiting for the body instead of for the lock.
  const std::string body = R"({"object":"yesBtn"})";
  tap.send("POST /api/click HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(start.port) +
           "\r\nAuthorization: Bearer " + start.token +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  // No answer yet: the tap waits for the lock.
  ASSERT_EQ(tap.receive_some(200ms), "");
  // The tap is still waiting at this point, so the bound fails if shutdown sits out the wait for
  // the lock.
  const auto signalled = std::chrono::steady_clock::now();
  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1s);
}

TEST_F(ServeProcessTest, TheClickThatQuitsIsAnsweredThenTheAppEndsCleanly) {
  Program app(args({"--ir", "none", "--scene", "app_start", "--config", no_ads_config()}));
  const StartLine start = start_line_of(app.read_until(kStartLine));
  ASSERT_NE(start.port, 0);
  // The loading screen leads to the start screen once its bar is full.
  const auto give_up = std::chrono::steady_clock::now() + kWatchdog;
  // The state is polled because nothing tells this test when loading ends; the deadline inside the
  // loop turns a stuck loading screen into a failure.
  while (request(start, "GET", "/api/state").find(R"("scene":"app_start")") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the start screen never came";
  }
  ASSERT_EQ(testing_support::status_of(request(start, "POST", "/api/back")), 200);
  // The dialog must be shown before yesBtn is clicked, or the click would not be the one that
  // quits. Its kind may be any word.
  ASSERT_TRUE(std::regex_search(request(start, "GET", "/api/state"),
                                std::regex(R"("name":"exitDialog","kind":"\w+","shown":true)")));

  const std::string yes = request(start, "POST", "/api/click", R"({"object":"yesBtn"})");
  // Timing starts once the answer has arrived. The checks that follow show that the quitting click
  // got a full reply, and that the app then ended with no signal sent.
  const auto answered = std::chrono::steady_clock::now();
  EXPECT_EQ(testing_support::status_of(yes), 200) << yes;
  EXPECT_THAT(yes, HasSubstr(R"("version":)"));
  EXPECT_EQ(app.wait_exit(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - answered, 1s);
}

TEST_F(ServeProcessTest, ASecondInstanceOnTheSamePortRefusesToStart) {
  Program first(args({"--ir", "none"}));
  const StartLine start = start_line_of(first.read_until(kStartLine));
  ASSERT_NE(start.port, 0);
  const std::string taken = "127.0.0.1:" + std::to_string(start.port);
  // The second instance has a data directory of its own, so only the port can be the reason for
  // the refusal.
  Program second({"--listen", taken, "--data-dir", (dir_ / "other").string(), "--ir", "none"});
  EXPECT_EQ(second.wait_exit(), 1);
  const std::string output = second.read_all();
  EXPECT_THAT(output, HasSubstr("cannot listen on " + taken + ": the port " +
                                std::to_string(start.port) + " is in use"));
  // The refusal has to come before anything that tells the user to open the app.
  EXPECT_THAT(output, ::testing::Not(HasSubstr("tvremote: open")));
  first.signal(SIGTERM);
  EXPECT_EQ(first.wait_exit(), 0);
}

// One request on a fresh connection, with the token; the whole answer.

TEST_F(ServeProcessTest, KeysFromScriptsAndTheSendCommandGoThroughTheRunningApp) {
  const std::string capture = (dir_ / "ir.txt").string();
  {
    // The remote chosen in an earlier run.
    const Expected<AppData> data = open_app_data(dir_ / "data");
    ASSERT_TRUE(data.ok()) << data.error();
    // The model is stored before the app starts, and the enclosing block closes the store again
    // before the program opens the same directory. The send command without --model later depends
    // on this value.
    data->store->set_int("ModelSelectByUser", 2);
  }
  Program app(args({"--ir", "capture:" + capture}));
  const StartLine start = start_line_of(app.read_until(kStartLine));
  ASSERT_NE(start.port, 0);
  // The first visit launches the app.
  ASSERT_THAT(request(start, "GET", "/api/state"), HasSubstr("200 OK"));

  const std::string runtime_file = (dir_ / "data" / "tvremote.running").string();
  struct stat info {};
  ASSERT_EQ(stat(runtime_file.c_str(), &info), 0) << "the app tells other processes where it is";
  // The mask drops the file type bits and leaves the permissions: only the owner may read or write
  // the file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // This is signal number 1, which the monitor query further down leaves out by asking for those
  // after 1.
  EXPECT_THAT(request(start, "POST", "/api/send", R"({"key":"CMD_TV_VOLUME_UP","model":2})"),
              HasSubstr(R"("sent":true)"));
  EXPECT_THAT(request(start, "POST", "/api/send", R"({"key":"CMD_TV_NOTHING"})"),
              HasSubstr("404 Not Found"));
  EXPECT_THAT(request(start, "POST", "/api/send", R"({"key":"CMD_TV_MENU","model":2})"),
              HasSubstr("404 Not Found"))
      << "a model the key has no code for";
  // Model 3 does not exist at all, while CMD_TV_MENU above only lacks a code for model 2. Both
  // give 404, but here the message names the model.
  const std::string no_model =
      request(start, "POST", "/api/send", R"({"key":"CMD_TV_MUTE","model":3})");
  EXPECT_THAT(no_model, HasSubstr("404 Not Found"));
  EXPECT_THAT(no_model, HasSubstr("no model 3"));
  // The same model as a string is a malformed request, so it gives 400 and not 404.
  EXPECT_THAT(request(start, "POST", "/api/send", R"({"key":"CMD_TV_MUTE","model":"3"})"),
              HasSubstr("400 Bad Request"));
  EXPECT_THAT(request(start, "POST", "/api/send", R"({"key":"CMD_TV_MUTE","model":2.0})"),
              HasSubstr(R"("sent":true)"))
      << "2.0 is the number 2";

  // Without --model the app sends its stored model's code; with it, the model named.
  const std::string data_dir = (dir_ / "data").string();
  // The data directory is all this command is given to find the running app by. It names no --ir,
  // yet its key has to show up in the app's capture.
  Program send({"send", "CMD_TV_VOLUME_DOWN", "--data-dir", data_dir});
  EXPECT_EQ(send.wait_exit(), 0) << send.read_all();
  const std::string elsewhere = (dir_ / "elsewhere.txt").string();
  // The running app does the sending, so this command's own --ir has no effect: it must say so and
  // must not create the file.
  Program send_model_one({"send", "CMD_TV_VOLUME_DOWN", "--model", "1", "--ir",
                          "capture:" + elsewhere, "--data-dir", data_dir});
  EXPECT_EQ(send_model_one.wait_exit(), 0);
  EXPECT_THAT(send_model_one.read_all(), HasSubstr("--ir capture:" + elsewhere + " is ignored"));
  EXPECT_FALSE(std::filesystem::exists(elsewhere));

  // A signal at another carrier than the file's goes to the next part (ir-2.txt).
  std::size_t signals = 0;
  for (const std::filesystem::path& part : {dir_ / "ir.txt", dir_ / "ir-2.txt"}) {
    std::ifstream file(part);
    const std::string captured((std::istreambuf_iterator<char>(file)), {});
    // Each search starts one character past the last hit, so every marker is counted once. A
    // capture file that does not exist reads as empty and adds nothing.
    for (std::size_t at = captured.find("# sent"); at != std::string::npos;
         at = captured.find("# sent", at + 1)) {
      ++signals;
    }
  }
  // The four are volume up, mute with model 2.0, and volume down for model 2 and then for model 1.
  // The refused requests must add none.
  EXPECT_EQ(signals, 4u) << "every key went out through the app's own emitter";
  const std::string monitor = request(start, "GET", "/api/signals?since=1");
  EXPECT_THAT(monitor, HasSubstr(R"("keys":[{"key":"CMD_TV_VOLUME_DOWN","model":2}])"));
  EXPECT_THAT(monitor, HasSubstr(R"("decoded":"samsung32 device=07 command=0B")"));
  EXPECT_THAT(monitor, HasSubstr(R"("keys":[{"key":"CMD_TV_VOLUME_DOWN","model":1}])"));
  EXPECT_THAT(monitor, ::testing::Not(HasSubstr("CMD_TV_VOLUME_UP"))) << "only those after 1";

  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(), 0);
  EXPECT_FALSE(std::filesystem::exists(runtime_file)) << "a clean exit removes the runtime file";
}

TEST_F(ServeProcessTest, AnyCodeGoesThroughTheRunningAppAndABadOneIsRefusedWithTheReason) {
  const std::string capture = (dir_ / "ir.txt").string();
  Program app(args({"--ir", "capture:" + capture}));
  const StartLine start = start_line_of(app.read_until(kStartLine));
  ASSERT_NE(start.port, 0);
  ASSERT_THAT(request(start, "GET", "/api/state"), HasSubstr("200 OK"));

  // The first entry is the code for model 1, which the monitor check below expects to see named.
  const std::string power(CodeList::CMD_TV_POWER_TOGGLE[0]);
  EXPECT_THAT(request(start, "POST", "/api/send", R"({"pronto":")" + power + R"("})"),
              HasSubstr(R"("sent":true)"));
  EXPECT_THAT(request(start, "POST", "/api/send", R"({"pulses":"+9000 -4500 +560 -40000"})"),
              HasSubstr(R"("sent":true)"));
  // The message counts the words given: 0000, 006D and 0001 make three.
  const std::string malformed =
      request(start, "POST", "/api/send", R"({"pronto":"0000 006D 0001"})");
  EXPECT_THAT(malformed, HasSubstr("400 Bad Request"));
  EXPECT_THAT(malformed, HasSubstr("only 3 words"));
  // The third word, 0258, is hexadecimal for 600 pairs, which makes 1200 durations. The loop adds
  // exactly that many words, so the code is well formed and only the limit of 1024 can refuse it.
  std::string too_long = "0000 006D 0258 0000";
  for (int i = 0; i < 2 * 600; ++i) too_long += " 0010";
  const std::string refused =
      request(start, "POST", "/api/send", R"({"pronto":")" + too_long + R"("})");
  EXPECT_THAT(refused, HasSubstr("400 Bad Request"));
  EXPECT_THAT(refused, HasSubstr("at most 1024 fit in one transmission"));

  // The send command hands its code to the running app, which sends it through its emitter.
  const std::filesystem::path pulses = dir_ / "press.txt";
  // The sequence ends on a pulse with no gap after it, which the command must accept as well.
  std::ofstream(pulses) << "+9000 -4500 +560\n";
  Program send({"send", "--pulses", pulses.string(), "--data-dir", (dir_ / "data").string()});
  EXPECT_EQ(send.wait_exit(), 0) << send.read_all();

  const std::string monitor = request(start, "GET", "/api/signals?since=0");
  // The request gave only a raw code; the app has to recognise it as the catalogue's and report
  // the key and model.
  EXPECT_THAT(monitor, HasSubstr(R"("keys":[{"key":"CMD_TV_POWER_TOGGLE","model":1}])"))
      << "a code that a key sends shows as that key";
  std::ifstream file(capture);
  const std::string captured((std::istreambuf_iterator<char>(file)), {});
  std::size_t signals = 0;
  for (std::size_t at = captured.find("# sent"); at != std::string::npos;
       at = captured.find("# sent", at + 1)) {
    ++signals;
  }
  // One each for the Pronto code, the pulses in the request and the pulses from the command; the
  // two refused codes never reached the emitter.
  EXPECT_EQ(signals, 3u) << captured;

  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(), 0);
}

// Presses as `ir-ctl --receive` prints them: each duration of the frame `change` µs off.
std::string ir_ctl_presses(const std::vector<std::uint32_t>& frame, std::vector<int> changes) {
  std::string text;
  for (int change : changes) {
    // The loop stops before the last duration, the gap after the frame, because a timeout line
    // stands in its place. With a change of 30, a frame of 9000, 4500, 560, 40000 becomes "+9030
    // -4530 +590" and then the timeout. Even positions are pulses and odd ones are gaps.
    for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
      text += (i % 2 == 0 ? "+" : "-") + std::to_string(static_cast<int>(frame[i]) + change) + " ";
    }
    text += "\n# timeout 125000\n";
  }
  return text;
}

TEST_F(ServeProcessTest, AKeyLearnedFromItsPressesIsKeptForOtherToolsAndSentByName) {
  const std::string capture = (dir_ / "ir.txt").string();
  const std::filesystem::path heard = dir_ / "heard.txt";
  // The file has to exist, empty, when the app starts with it as its receiver; the presses are
  // appended later.
  std::ofstream(heard).close();
  Program app(args({"--ir", "capture:" + capture, "--ir-receive", "file:" + heard.string()}));
  const StartLine start = start_line_of(app.read_until(kStartLine));
  ASSERT_NE(start.port, 0);
  const std::string data_dir = (dir_ / "data").string();

  Program learn({"learn", "Power", "--timeout", "15", "--data-dir", data_dir});
  // The presses must not be written before the command asks for them, so the test waits for the
  // prompt.
  EXPECT_THAT(learn.read_until(std::regex("on the TV's own remote")),
              HasSubstr("press \"Power\" on the TV's own remote"));
  const IrSignal power = *pronto_to_signal(CodeList::CMD_TV_POWER_TOGGLE[0]);
  // Appending adds the presses after whatever the app has already read. The two are 30 µs off in
  // opposite directions, so 9000 is heard as 9030 and 8970, and their median is 9000 again.
  std::ofstream(heard, std::ios::app) << ir_ctl_presses(power.once, {30, -30}) << std::flush;
  EXPECT_EQ(learn.wait_exit(), 0);
  EXPECT_THAT(learn.read_all(), HasSubstr("learned \"Power\" from 2 presses; the catalogue sends "
                                          "it as CMD_TV_POWER_TOGGLE (models 1 and 2)"));

  // Another program reads the file as the device would: the presses' median, the frame exactly.
  const testing_support::ProgramRun read = testing_support::run_program(
      "/usr/bin/python3",
      {TVREMOTE_SOURCE_DIR "/tests/app/cli/read_flipper_ir.py", data_dir + "/learned.ir"});
  ASSERT_EQ(read.status, 0) << read.output;
  // The helper script prints name, carrier and durations separated by bars. The expected durations
  // are the catalogue's own, without the final gap, as the presses had none.
  std::string expected = "Power|38000|";
  for (std::size_t i = 0; i + 1 < power.once.size(); ++i) {
    expected += (i == 0 ? "" : " ") + std::to_string(power.once[i]);
  }
  EXPECT_EQ(read.output, expected + "\n");

  // Sent by name from the command line and the API, through the app's emitter.
  Program send({"send", "--learned", "Power", "--data-dir", data_dir});
  EXPECT_EQ(send.wait_exit(), 0) << send.read_all();
  EXPECT_THAT(request(start, "POST", "/api/send", R"({"learned":"Power"})"),
              HasSubstr(R"("sent":true)"));
  // A name that was never learned gives 404, while learning under an empty name below is a bad
  // request, 400.
  EXPECT_THAT(request(start, "POST", "/api/send", R"({"learned":"Nothing"})"),
              HasSubstr("404 Not Found"));
  EXPECT_THAT(request(start, "GET", "/api/learn"), HasSubstr(R"("keys":["Power"])"));
  EXPECT_THAT(request(start, "POST", "/api/learn", R"({"name":""})"), HasSubstr("400 Bad Request"));
  const std::string monitor = request(start, "GET", "/api/signals?since=0");
  EXPECT_THAT(monitor, HasSubstr(R"("sent":true)"));

  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(), 0);
  std::ifstream file(capture);
  const std::string captured((std::istreambuf_iterator<char>(file)), {});
  // The first and last marker differ only when there are at least two. With one marker, or none at
  // all, both searches give the same result and the check fails.
  EXPECT_NE(captured.find("# sent"), captured.rfind("# sent")) << "both sends went out";

  // Without a receiver the app learns nothing, and says so.
  Program deaf(args({"--ir", "none"}));
  // This instance uses the same data directory, which works only because the first app has already
  // exited.
  const StartLine deaf_start = start_line_of(deaf.read_until(kStartLine));
  EXPECT_THAT(request(deaf_start, "POST", "/api/learn", R"({"name":"Mute"})"),
              HasSubstr("409 Conflict"));
  deaf.signal(SIGTERM);
  EXPECT_EQ(deaf.wait_exit(), 0);
}

TEST_F(ServeProcessTest, ABadConfigurationIsRefusedNamingTheKey) {
  const std::filesystem::path config = dir_ / "tvremote.toml";
  // The value is a string where a whole number belongs, and the message must give the key with its
  // table.
  std::ofstream(config) << "[TestingMy]\nmax_counter = \"many\"\n";
  Program app(args({"--config", config.string()}));
  EXPECT_EQ(app.wait_exit(), 1);
  const std::string output = app.read_all();
  EXPECT_THAT(output, HasSubstr("key \"TestingMy.max_counter\": must be a whole number"));
  EXPECT_THAT(output, ::testing::Not(HasSubstr("tvremote: open")));
}

TEST_F(ServeProcessTest, BadOptionsAreRefusedNamingTheOption) {
  // Each program has exited before the next one starts, so the shared data directory cannot cause
  // these refusals. The address here replaces the default one and lacks a port.
  Program listen(args({}, "127.0.0.1"));
  EXPECT_EQ(listen.wait_exit(), 1);
  EXPECT_THAT(listen.read_all(), HasSubstr("--listen: listen address \"127.0.0.1\" has no port"));
  Program ir(args({"--ir", "laser"}));
  EXPECT_EQ(ir.wait_exit(), 1);
  EXPECT_THAT(ir.read_all(), HasSubstr("--ir: "));
  // The loading screen exists, but it is not among the scenes that can be chosen to start with.
  Program scene(args({"--scene", "loading"}));
  EXPECT_EQ(scene.wait_exit(), 1);
  EXPECT_THAT(scene.read_all(), HasSubstr("--scene: scene must name one of"));
}

}  // namespace
}  // namespace tvremote
