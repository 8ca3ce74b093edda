// The LIRC socket driven by Debian's irsend and by raw clients, over a gateway that records
// each key press. The replies expected of raw lines are what lircd 0.10.1 answers to them.

#include "app/lirc/lircd_socket.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ir/catalogue_entries.hpp"
#include "ir/export_lircd.hpp"
#include "runtime/engine/engine_test_support.hpp"
#include "runtime/os/os_test_support.hpp"
#include "support/program_run.hpp"
#include "support/spawned_program.hpp"

namespace tvremote {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::TempDir;
using testing_support::ProgramRun;

// Upper bound for each wait here that has no limit of its own. The loops poll and leave as soon as
// their condition holds, so the full 20 s pass only when something expected never comes.
constexpr auto kWatchdog = 20s;
constexpr const char* kModel1Remote = "tvremote-model1-38029hz";
constexpr const char* kModel2Remote = "tvremote-model2-38029hz";

// An app that records every key press. It answers each at once, as sent or as not sent, or
// keeps the answers back until told; so too when asked for its learned keys, Power and Input.
class PressRecorder final : public AppGateway {
 public:
  // Sent and NotSent both give the outcome Done and differ only in its flag, so NotSent stands for
  // a key that was known but did not go out. Later puts the call aside unanswered. The mode may
  // change in the middle of a test, and applies to calls that come after the change.
  enum class Answer { Sent, NotSent, Later };

  // Far below the 20 s watchdog, so a client whose answer is kept back gets its error while the
  // test still waits for it.
  std::chrono::milliseconds answer_timeout() const override { return 300ms; }
  void click(const std::string&, AppCallPtr<ClickReply> call) override { call->fail("no"); }
  void press_back(AppCallPtr<std::uint64_t> call) override { call->fail("no"); }
  void set_paused(bool, AppCallPtr<std::uint64_t> call) override { call->fail("no"); }
  void act_on_overlay(const std::string&, OverlayAction, AppCallPtr<OverlayReply> call) override {
    call->fail("no");
  }
  std::vector<LogLineView> log_since(std::uint64_t) override { return {}; }

  void use_model(int, AppCallPtr<UseModelReply> call) override { call->fail("not here"); }
  void remote_state(AppCallPtr<RemoteState> call) override { call->fail("not here"); }
  // Each request is recorded before it is answered, so presses() also holds those refused or kept
  // back. The answer is given with `mutex_` held, and that mutex is not recursive: whatever runs
  // inside answer() must not call this recorder again on the same thread.
  void send_key(const SendRequest& request, AppCallPtr<SendReply> call) override {
    std::lock_guard lock(mutex_);
    presses_.push_back(request);
    // Comes before the check of the learned name, so in this mode even an unknown learned key is
    // left without an answer.
    if (answer_ == Answer::Later) {
      kept_.push_back(std::move(call));
    } else if (!request.learned.empty() && request.learned != "Power" &&
               request.learned != "Input") {
      // take() decides whether this side may still answer, and answer() is called only when it
      // says yes. A catalogue key leaves `learned` empty and so never reaches this branch.
      if (call->take()) call->answer(SendReply{SendOutcome::UnknownKey, false, "no such key", 1});
    } else if (call->take()) {
      call->answer(SendReply{SendOutcome::Done, answer_ == Answer::Sent, {}, 1});
    }
    // Wakes wait_for_presses for kept and refused presses as well, since they count as presses
    // too.
    pressed_.notify_all();
  }

  void learn(const LearnRequest&, AppCallPtr<LearnReply> call) override {
    std::lock_guard lock(mutex_);
    // Kept lists are held apart from kept presses, and release() does not touch them: a list asked
    // for in this mode is never answered by the recorder.
    if (answer_ == Answer::Later) {
      kept_lists_.push_back(std::move(call));
    } else if (call->take()) {
      LearnReply reply;
      reply.keys = {"Power", "Input"};
      call->answer(std::move(reply));
    }
  }

  void answer_with(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
  }
  // Answers the kept presses as sent.
  void release() {
    // Leaves the mode as it is. A test that wants the following presses answered calls
    // answer_with(Sent) first, or they would be kept again.
    std::lock_guard lock(mutex_);
    for (const AppCallPtr<SendReply>& call : kept_)
      if (call->take()) call->answer(SendReply{SendOutcome::Done, true, {}, 1});
    kept_.clear();
  }
  // Counts from the recorder's creation, not from this call. A test that already made two presses
  // therefore waits for 4 to see two more. False means that the watchdog ran out.
  bool wait_for_presses(std::size_t count) {
    std::unique_lock lock(mutex_);
    return pressed_.wait_for(lock, kWatchdog, [&] { return presses_.size() >= count; });
  }
  // Hands out a copy made under the lock, so that a test can walk through it while a held key is
  // still adding presses.
  std::vector<SendRequest> presses() {
    std::lock_guard lock(mutex_);
    return presses_;
  }

 private:
  // Guards the members below, which the tests' threads and the callers of the gateway share.
  std::mutex mutex_;
  std::condition_variable pressed_;
  std::vector<SendRequest> presses_;
  std::vector<AppCallPtr<SendReply>> kept_;
  std::vector<AppCallPtr<LearnReply>> kept_lists_;
  Answer answer_ = Answer::Sent;
};

// Gives back a connected descriptor that the caller must close, or -1 with nothing left open.
int connect_to(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the field holds. As `address` starts zeroed, the last byte
  // stays zero and the path is terminated whatever its length.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads from `fd` until `enough` holds for what came, the server closes, or the watchdog fires.
std::string read_from(int fd, const std::function<bool(const std::string&)>& enough) {
  std::string got;
  const auto give_up = std::chrono::steady_clock::now() + kWatchdog;
  // `enough` is asked before the first read too, so a condition that holds for empty text returns
  // without reading. What arrives in one read is kept whole, even where it goes past the point
  // that was enough.
  while (!enough(got) && std::chrono::steady_clock::now() < give_up) {
    pollfd ready{fd, POLLIN, 0};
    // Waits in steps of 100 ms so that the deadline is looked at again even when nothing arrives.
    // A poll that fails is tried again in the same way.
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // Zero is the server's close, a negative value an error; both end the reading, and the caller
    // gets what came before.
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// Counts matches that do not overlap: for "END\nEND\n" and "END\n" it finds one at 0 and one at 4,
// then none from 8 on, which makes 2. `part` must not be empty, or `at` would never move on.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
    ++count;
  return count;
}

// A connection whose VERSION has been answered, so that the socket has taken it in.
int taken_in_connection(const std::filesystem::path& path) {
  const int fd = connect_to(path);
  if (fd < 0) return fd;
  [[maybe_unused]] const ssize_t sent = ::send(fd, "VERSION\n", 8, MSG_NOSIGNAL);
  // Reads the reply away, so that whatever the caller reads later on this connection came after
  // it.
  read_from(fd, [](const std::string& got) { return got.ends_with("END\n"); });
  return fd;
}

// Whether a client says it has no more to say after its text, as `socat` and `nc -N` do.
enum class Ending { KeepOpen, HalfClose };

// Sends `text` on a connection of its own and reads until `answers` replies have ended, the
// server closes, or the watchdog fires.
std::string converse(const std::filesystem::path& path, const std::string& text,
                     std::size_t answers = 1, Ending ending = Ending::KeepOpen) {
  const int fd = connect_to(path);
  if (fd < 0) return "<cannot connect>";
  [[maybe_unused]] const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  // Closes only the sending direction. The server sees the end of the input, while its replies can
  // still be read here.
  if (ending == Ending::HalfClose) ::shutdown(fd, SHUT_WR);
  // Replies are counted by their closing END line. Asking for more than the text can bring turns
  // this into a wait for the server's close: two commands with `answers` at 3 return only then or
  // at the watchdog.
  const std::string got = read_from(
      fd, [&](const std::string& so_far) { return count_of(so_far, "END\n") >= answers; });
  ::close(fd);
  return got;
}

// A key's signal as the receiver hears it: `end` after its lead-out, a held key's pace.
RecordedSignal heard_key(std::string_view key) {
  // Looks through model 1 only, which is why the lines expected of heard keys name a model 1
  // remote. An unknown key fails the test but does not stop it, and an empty signal is returned.
  for (const CatalogueEntry* entry : entries_of_model(1)) {
    if (entry->key != key) continue;
    RecordedSignal signal;
    signal.durations = entry->sent;
    // The lead-out is the quiet after the last pulse, and it is added here because the entry keeps
    // it apart from `sent`.
    signal.durations.push_back(entry->lead_out_us);
    return signal;
  }
  ADD_FAILURE() << "no entry " << key;
  return {};
}

// Runs a socket on a path in a fresh directory, with the recorder as its app, for each test.
// `socket_` is declared last and so destroyed first, while the app, the log and the directory it
// was started with still exist.
class LircdSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    irsend_ = testing_support::find_program("irsend");
    // A skip in SetUp also skips the test's body, so the tests may use `irsend_` and `socket_`
    // without checking them.
    if (!irsend_) GTEST_SKIP() << "LIRC's irsend is not installed (scripts/deps --test)";
    Expected<std::unique_ptr<LircdSocket>> started = LircdSocket::start(app_, path_, log_);
    ASSERT_TRUE(started.ok()) << started.error();
    socket_ = std::move(started.value());
  }

  // Tells the socket of `key`, heard anew each time, until `arrived` holds: a client that has
  // just started may not have connected yet.
  bool hear_until(std::string_view key, const std::function<bool()>& arrived) {
    // The key is heard again every 200 ms and `arrived` asked about every 10 ms in between. A slow
    // client can therefore be told of the same key several times, and a caller must not count on
    // exactly one.
    const auto give_up = std::chrono::steady_clock::now() + kWatchdog;
    while (std::chrono::steady_clock::now() < give_up) {
      socket_->heard(heard_key(key), SignalEnd::Silence);
      const auto next = std::chrono::steady_clock::now() + 200ms;
      while (std::chrono::steady_clock::now() < next) {
        if (arrived()) return true;
        std::this_thread::sleep_for(10ms);
      }
    }
    return false;
  }
  // A held key: three frames, the last one followed by the receiver going quiet.
  void hear_held(std::string_view key) {
    // Space marks a frame that another may follow, Silence the end of the press. The three calls
    // make one press, whose frames irw shows with the counters 00, 01 and 02.
    socket_->heard(heard_key(key), SignalEnd::Space);
    socket_->heard(heard_key(key), SignalEnd::Space);
    socket_->heard(heard_key(key), SignalEnd::Silence);
  }

  ProgramRun irsend(std::vector<std::string> words) const {
    // Puts the socket's path in front, so callers give only options, directive and arguments.
    // Empty words in a call fill the places of a remote or code that is left out.
    words.insert(words.begin(), {"-d", path_.string()});
    return testing_support::run_program(*irsend_, words);
  }

  TempDir dir_;
  std::filesystem::path path_ = dir_.path() / "lircd.socket";
  PressRecorder app_;
  engine_test::RecordingLog log_;
  std::optional<std::filesystem::path> irsend_;
  std::unique_ptr<LircdSocket> socket_;
};

// Drops empty lines, so a trailing newline or a blank line in a program's output does not change
// the count.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST_F(LircdSocketTest, ListsTheExportsRemotesAndEachRemotesKeysToThisUserAlone) {
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  // Only the permission bits are compared: read and write for the owner, nothing for group or
  // others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // As lircd lists them with both exports loaded, model 1's first.
  const std::vector<std::string> names{
      "tvremote-model1-37683hz", "tvremote-model1-36045hz", "tvremote-model2-37683hz",
      "tvremote-model2-36045hz", "tvremote-model2-38381hz", "tvremote-model1-38381hz",
      "tvremote-model1-38029hz", "tvremote-model2-38029hz", "learned"};
  const ProgramRun remotes = irsend({"LIST", "", ""});
  EXPECT_EQ(remotes.status, 0) << remotes.output;
  EXPECT_EQ(lines_of(remotes.output), names);

  // The expected keys come from the export itself, so this test follows the catalogue when entries
  // are added or moved.
  const LircdRemote remote = lircd_remotes(2).front();
  const ProgramRun keys = irsend({"LIST", remote.name, ""});
  const std::vector<std::string> listed = lines_of(keys.output);
  ASSERT_EQ(listed.size(), remote.entries.size()) << keys.output;
  EXPECT_EQ(listed.front(), "0000000000000001 " + std::string(remote.entries.front()->key));
  // Sixteen hex digits and the terminating zero. Keys are numbered from 1, so the last one's
  // number is the length of the list: ten keys would end at 000000000000000a.
  char last[17];
  std::snprintf(last, sizeof last, "%016zx", listed.size());
  EXPECT_EQ(listed.back(), std::string(last) + " " + std::string(remote.entries.back()->key));
}

TEST_F(LircdSocketTest, SendOnceIsOnePressOfTheRemotesModelAndACountAddsRepeats) {
  EXPECT_EQ(irsend({"SEND_ONCE", kModel1Remote, "CMD_TV_POWER_TOGGLE"}).status, 0);
  // Names are matched as lircd matches them, case aside.
  EXPECT_EQ(irsend({"SEND_ONCE", "TVREMOTE-MODEL2-38029HZ", "cmd_tv_power_toggle"}).status, 0);
  EXPECT_EQ(irsend({"--count=2", "SEND_ONCE", kModel2Remote, "CMD_TV_VOLUME_UP"}).status, 0);
  const std::vector<SendRequest> presses = app_.presses();
  // One press each for the first two commands and three for the last: a count of 2 means two
  // repeats on top of the first press, and 1 + 1 + 3 = 5.
  ASSERT_EQ(presses.size(), 5u);
  EXPECT_EQ(presses[0].key, "CMD_TV_POWER_TOGGLE");
  EXPECT_EQ(presses[0].model, 1);
  EXPECT_EQ(presses[1].key, "CMD_TV_POWER_TOGGLE");
  EXPECT_EQ(presses[1].model, 2);
  for (std::size_t i = 2; i < 5; ++i) {
    EXPECT_EQ(presses[i].key, "CMD_TV_VOLUME_UP");
    EXPECT_EQ(presses[i].model, 2);
  }
}

TEST_F(LircdSocketTest, TheLearnedKeysAreARemoteOfTheirOwn) {
  const ProgramRun keys = irsend({"LIST", "learned", ""});
  EXPECT_EQ(keys.status, 0) << keys.output;
  EXPECT_EQ(lines_of(keys.output),
            (std::vector<std::string>{"0000000000000001 Power", "0000000000000002 Input"}));
  // A key listed by itself keeps the number it has in the whole list, so Input is 2 here although
  // it is the only line. The 1 under DATA is the number of data lines, not a key's number.
  EXPECT_EQ(converse(path_, "LIST learned Input\n"),
            "BEGIN\nLIST learned Input\nSUCCESS\nDATA\n1\n0000000000000002 Input\nEND\n");
  EXPECT_EQ(converse(path_, "LIST learned Nope\n"),
            "BEGIN\nLIST learned Nope\nERROR\nDATA\n1\nunknown command: \"Nope\"\nEND\n");

  const ProgramRun sent = irsend({"SEND_ONCE", "learned", "Input"});
  EXPECT_EQ(sent.status, 0) << sent.output;
  const ProgramRun unknown = irsend({"SEND_ONCE", "learned", "Nope"});
  EXPECT_NE(unknown.status, 0);
  EXPECT_THAT(unknown.output, HasSubstr("unknown command: \"Nope\""));
  ASSERT_EQ(irsend({"SEND_START", "learned", "Power"}).status, 0);
  // Input and the refused Nope are already recorded as the first two presses. Reaching four
  // therefore takes two presses of Power, which shows that the hold repeats.
  ASSERT_TRUE(app_.wait_for_presses(4));
  // The refused stop must leave the hold running, or the right stop after it would fail as well.
  EXPECT_NE(irsend({"SEND_STOP", "learned", "Input"}).status, 0) << "another key is held";
  EXPECT_EQ(irsend({"SEND_STOP", "learned", "Power"}).status, 0);

  const std::vector<SendRequest> presses = app_.presses();
  // At least four, since the hold may add more presses before its stop arrives.
  ASSERT_GE(presses.size(), 4u);
  EXPECT_EQ(presses[0].learned, "Input");
  EXPECT_TRUE(presses[0].key.empty());
  EXPECT_EQ(presses[1].learned, "Nope");
  for (std::size_t i = 2; i < presses.size(); ++i) EXPECT_EQ(presses[i].learned, "Power");
}

TEST_F(LircdSocketTest, EveryMalformedOrUnknownLineGetsLircdsError) {
  const std::string remote = kModel1Remote;
  struct Case {
    std::string line;
    std::string error;  // the data line of the ERROR reply
  };
  // The order in which a line is judged shows here: the remote is looked up before the code, the
  // code before the repeats, and what trails comes last. A negative count gets the same error as
  // one above 600. The last case gives its lengths, 13 and 20 bytes, because a string built from
  // the literal alone would end at its zero byte; the reply must quote both odd bytes unchanged.
  const std::vector<Case> cases{
      {"\n", "bad send packet"},
      {"   \n", "bad send packet"},
      {"FOO bar\n", "unknown directive: \"FOO\""},
      {"SEND_ONCE\n", "remote missing"},
      {"SEND_ONCE " + remote + "\n", "code missing"},
      {"SEND_ONCE nosuch K\n", "unknown remote: \"nosuch\""},
      {"SEND_ONCE " + remote + " NOPE\n", "unknown command: \"NOPE\""},
      {"SEND_ONCE " + remote + " CMD_TV_POWER_TOGGLE x\n", "bad send packet (reps/eol)"},
      {"SEND_ONCE " + remote + " CMD_TV_POWER_TOGGLE -1\n", "too many repeats: \"-1\" > \"600\""},
      {"SEND_ONCE " + remote + " CMD_TV_POWER_TOGGLE 601\n", "too many repeats: \"601\" > \"600\""},
      {"SEND_ONCE " + remote + " CMD_TV_POWER_TOGGLE 1 2\n", "bad send packet (trailing ws)"},
      {"SEND_START " + remote + " CMD_TV_POWER_TOGGLE extra\n", "bad send packet (trailing ws)"},
      {"SEND_STOP " + remote + " CMD_TV_POWER_TOGGLE\n", "not repeating"},
      {"SEND_STOP nosuch K\n", "unknown remote: \"nosuch\""},
      {"SEND_STOP " + remote + " NOPE\n", "unknown command: \"NOPE\""},
      {"SEND_STOP " + remote + " CMD_TV_POWER_TOGGLE x\n", "bad send packet (trailing ws)"},
      {"LIST nosuch\n", "unknown remote: \"nosuch\""},
      {"LIST " + remote + " NOPE\n", "unknown command: \"NOPE\""},
      {"LIST learned Power extra\n", "bad send packet (trailing ws)"},
      {"SEND_ONCE learned\n", "code missing"},
      {"SEND_ONCE learned Power 601\n", "too many repeats: \"601\" > \"600\""},
      {std::string("SEND_ONCE \0\xff\n", 13), std::string("unknown remote: \"\0\xff\"", 20)},
  };
  for (const Case& c : cases) {
    // The reply repeats the line as it was sent, its newline included, so an empty line shows up
    // as an empty line after BEGIN.
    EXPECT_EQ(converse(path_, c.line),
              "BEGIN\n" + c.line + "ERROR\nDATA\n1\n" + c.error + "\nEND\n")
        << c.line;
  }
  // A line without an end, longer than lircd reads, ends its client; the socket serves on.
  EXPECT_THAT(converse(path_, std::string(300, 'x')), HasSubstr("bad send packet"));
  // Two commands in one write get two replies in order. The carriage return is kept in the echo
  // but does not spoil the directive, and a directive in small letters is understood too.
  EXPECT_EQ(converse(path_, "VERSION\r\nsend_once " + remote + " CMD_TV_MUTE\n", 2),
            "BEGIN\nVERSION\r\nSUCCESS\nDATA\n1\ntvremote 0.1.0\nEND\n"
            "BEGIN\nsend_once " +
                remote +
                " CMD_TV_MUTE\nERROR\nDATA\n1\nunknown command: "
                "\"CMD_TV_MUTE\"\nEND\n");
  // None of the lines above may reach the app: each refusal is decided before a key is pressed.
  EXPECT_TRUE(app_.presses().empty());
}

TEST_F(LircdSocketTest, AHeldKeyRepeatsUntilSendStopFromAnotherConnection) {
  ASSERT_EQ(irsend({"SEND_START", kModel2Remote, "CMD_TV_VOLUME_UP"}).status, 0);
  // A single press would also come from SEND_ONCE; three show that the key goes on after irsend
  // has been answered and has left.
  ASSERT_TRUE(app_.wait_for_presses(3));
  const ProgramRun busy = irsend({"SEND_ONCE", kModel2Remote, "CMD_TV_MUTE"});
  EXPECT_NE(busy.status, 0);
  EXPECT_THAT(busy.output, HasSubstr("busy: repeating"));
  EXPECT_THAT(irsend({"SEND_START", kModel1Remote, "CMD_TV_POWER_TOGGLE"}).output,
              HasSubstr("already repeating"));
  // A stop must name both the remote and the key being held. The right remote with another key and
  // another remote altogether get different errors, and neither ends the hold.
  EXPECT_THAT(irsend({"SEND_STOP", kModel2Remote, "CMD_TV_MUTE"}).output,
              HasSubstr("specified code does not match"));
  EXPECT_THAT(irsend({"SEND_STOP", kModel1Remote, "CMD_TV_POWER_TOGGLE"}).output,
              HasSubstr("specified remote does not match"));
  ASSERT_EQ(irsend({"SEND_STOP", kModel2Remote, "CMD_TV_VOLUME_UP"}).status, 0);
  // Taken after the stop has been answered, from where the number of presses must not grow any
  // more. The check for `held + 1` below rests on that.
  const std::size_t held = app_.presses().size();
  for (const SendRequest& press : app_.presses()) EXPECT_EQ(press.key, "CMD_TV_VOLUME_UP");

  // Nothing more of the held key: the next press is the next command's.
  EXPECT_EQ(irsend({"SEND_ONCE", kModel2Remote, "CMD_TV_MUTE"}).status, 0);
  const std::vector<SendRequest> presses = app_.presses();
  ASSERT_EQ(presses.size(), held + 1);
  EXPECT_EQ(presses.back().key, "CMD_TV_MUTE");
  // With the hold over, a stop that names nothing has nothing to end and is refused.
  EXPECT_THAT(irsend({"SEND_STOP", "", ""}).output, HasSubstr("not repeating"));
}

TEST_F(LircdSocketTest, AClientThatLeavesMidCommandEndsOnlyThatCommand) {
  app_.answer_with(PressRecorder::Answer::Later);
  const int fd = connect_to(path_);
  ASSERT_GE(fd, 0);
  // A count of 5 asks for six presses. With answers kept back the command is stuck on its first
  // one, so the client certainly leaves in the middle.
  const std::string line = std::string("SEND_ONCE ") + kModel2Remote + " CMD_TV_MUTE 5\n";
  ASSERT_EQ(::send(fd, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
  ASSERT_TRUE(app_.wait_for_presses(1));
  ::close(fd);
  // Must come before release(): once the kept press is answered, the next command's press has to
  // find the recorder answering again.
  app_.answer_with(PressRecorder::Answer::Sent);
  app_.release();
  EXPECT_EQ(irsend({"SEND_ONCE", kModel1Remote, "CMD_TV_POWER_TOGGLE"}).status, 0);
  const std::vector<SendRequest> presses = app_.presses();
  ASSERT_EQ(presses.size(), 2u);  // the other five repeats were dropped with their client
  EXPECT_EQ(presses.back().key, "CMD_TV_POWER_TOGGLE");
}

TEST_F(LircdSocketTest, AClientThatHalfClosesAfterItsCommandsHasThemSentAndAnswered) {
  // The repeat makes this a command of two presses, so the client's end of input can arrive while
  // work is still to be done. It must cut off neither the second press nor the VERSION behind it.
  const std::string once = std::string("SEND_ONCE ") + kModel1Remote + " CMD_TV_POWER_TOGGLE 1\n";
  const std::string version = "VERSION\n";
  // Read until the socket closes: it does so once both are answered.
  EXPECT_EQ(converse(path_, once + version, 3, Ending::HalfClose),
            "BEGIN\n" + once + "SUCCESS\nEND\nBEGIN\n" + version +
                "SUCCESS\nDATA\n1\ntvremote 0.1.0\nEND\n");
  const std::vector<SendRequest> presses = app_.presses();
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_EQ(presses.front().key, "CMD_TV_POWER_TOGGLE");
}

TEST_F(LircdSocketTest, FiftyClientsAtOnceAreEachAnswered) {
  constexpr int kClients = 50;
  // Sized before the threads start, so each one writes to an element of its own and no lock is
  // needed. The results are read only after all have been joined.
  std::vector<ProgramRun> runs(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      runs[static_cast<std::size_t>(i)] =
          irsend({"SEND_ONCE", i % 2 == 0 ? kModel1Remote : kModel2Remote, "CMD_TV_POWER_TOGGLE"});
    });
  }
  for (std::thread& client : clients) client.join();
  for (const ProgramRun& run : runs) EXPECT_EQ(run.status, 0) << run.output;
  // Exactly one press per client: none is lost and none is sent twice when they crowd in together.
  EXPECT_EQ(app_.presses().size(), static_cast<std::size_t>(kClients));
}

TEST_F(LircdSocketTest, AtTheBoundOfIdleClientsTheLongestIdleGoesForANewOne) {
  // Then quiet, as a stuck integration is.
  std::vector<int> idle;
  // Each connection is answered before the next is opened, so their order in `idle` is also the
  // order in which they fell silent, and the front one is the oldest.
  for (std::size_t i = 0; i < kLircdMaxClients; ++i) {
    idle.push_back(taken_in_connection(path_));
    ASSERT_GE(idle.back(), 0);
  }
  const ProgramRun sent = irsend({"SEND_ONCE", kModel1Remote, "CMD_TV_POWER_TOGGLE"});
  EXPECT_EQ(sent.status, 0) << sent.output;
  EXPECT_EQ(app_.presses().size(), 1u);
  // The first one was the longest idle: it has been let go.
  pollfd closed{idle.front(), POLLIN, 0};
  // A closed connection counts as readable, and the read of 0 bytes below tells the close from
  // data. That works because the VERSION reply has already been read away.
  ASSERT_EQ(::poll(&closed, 1, 5000), 1);
  char byte = 0;
  EXPECT_EQ(::read(idle.front(), &byte, 1), 0);
  for (const int fd : idle) ::close(fd);
}

TEST_F(LircdSocketTest, ASendThatFailsOrIsNeverAnsweredIsAnError) {
  app_.answer_with(PressRecorder::Answer::NotSent);
  const ProgramRun failed = irsend({"SEND_ONCE", kModel1Remote, "CMD_TV_POWER_TOGGLE"});
  EXPECT_NE(failed.status, 0);
  EXPECT_THAT(failed.output, HasSubstr("transmission failed"));
  // From here nothing is answered, neither the press nor the list of learned keys that follows, so
  // both commands must end by the app's time limit instead of hanging their client.
  app_.answer_with(PressRecorder::Answer::Later);
  const ProgramRun stuck = irsend({"SEND_ONCE", kModel1Remote, "CMD_TV_POWER_TOGGLE"});
  EXPECT_NE(stuck.status, 0);
  EXPECT_THAT(stuck.output, HasSubstr("the app did not answer in time"));
  EXPECT_THAT(converse(path_, "LIST learned\n"),
              HasSubstr("ERROR\nDATA\n1\nthe app did not answer"));
}

TEST_F(LircdSocketTest, IrwPrintsEachKeyHeardAsLircdSendsIt) {
  const auto irw = testing_support::find_program("irw");
  if (!irw) GTEST_SKIP() << "LIRC's irw is not installed (scripts/deps --test)";
  testing_support::Program watcher(irw->string(), {path_.string()});
  std::string printed;
  // Hearing the key until irw prints it makes sure that irw is connected. Only then can the held
  // key be checked exactly, as it is heard just once.
  ASSERT_TRUE(hear_until("CMD_TV_MUTE", [&] {
    printed = watcher.read_until(std::regex("CMD_TV_MUTE"), 10ms);
    return printed.find("CMD_TV_MUTE") != std::string::npos;
  })) << printed;
  hear_held("CMD_TV_VOLUME_UP");
  // Waits for the counter 02, the third and last frame, so that all three lines are there when the
  // text is searched.
  printed = watcher.read_until(std::regex("02 CMD_TV_VOLUME_UP"));
  const std::string volume_up = " CMD_TV_VOLUME_UP tvremote-model1-38381hz\n";
  // The three lines must stand directly one after the other, with the same code and remote and
  // only the counter going up.
  EXPECT_NE(printed.find("000000000000003b 00" + volume_up + "000000000000003b 01" + volume_up +
                         "000000000000003b 02" + volume_up),
            std::string::npos)
      << printed;
  EXPECT_TRUE(printed.starts_with("000000000000003a 00 CMD_TV_MUTE tvremote-model1-38381hz\n"))
      << printed;
}

TEST_F(LircdSocketTest, IrexecRunsTheCommandOfAKeyHeardOncePerPress) {
  const auto irexec = testing_support::find_program("irexec");
  if (!irexec) GTEST_SKIP() << "LIRC's irexec is not installed (scripts/deps --test)";
  const std::filesystem::path ran = dir_.path() / "ran.txt";
  const std::filesystem::path lircrc = dir_.path() / "lircrc";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // irexec reads it. Writing a path to a stream puts it in quotes, which the shell command needs
  // if the directory has a space in it. The second entry also names a remote, so the name sent
  // along with the key is tested too.
  std::ofstream(lircrc)
      << "begin\n  prog = irexec\n  button = CMD_TV_VOLUME_UP\n  config = echo up >> " << ran
      << "\nend\n"
      << "begin\n  prog = irexec\n  remote = tvremote-model1-38381hz\n"
      << "  button = CMD_TV_MUTE\n  config = echo mute >> " << ran << "\nend\n";
  testing_support::Program runner(irexec->string(), {lircrc.string()},
                                  {"LIRC_SOCKET_PATH=" + path_.string()});
  // Before the first command has run there is no file; the stream then fails to open and the text
  // is empty, which counts as no runs.
  auto ran_text = [&] {
    std::ifstream in(ran);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Once irexec has run a command, what it was told before has all been run.
  ASSERT_TRUE(
      hear_until("CMD_TV_MUTE", [&] { return ran_text().find("mute") != std::string::npos; }));
  socket_->heard(heard_key("CMD_TV_MUTE"), SignalEnd::Silence);
  auto wait_for_mutes = [&](std::size_t mutes) {
    const auto give_up = std::chrono::steady_clock::now() + kWatchdog;
    while (count_of(ran_text(), "mute") < mutes && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(10ms);
    // Reads the file once more after the loop, so a line written just at the deadline still
    // counts.
    return count_of(ran_text(), "mute") >= mutes;
  };
  const std::size_t mutes = count_of(ran_text(), "mute") + 1;
  ASSERT_TRUE(wait_for_mutes(mutes));
  // A held key runs its command once: irexec leaves out the repeats, as their counter says.
  hear_held("CMD_TV_VOLUME_UP");
  // Heard after the held key and used as a marker: by the time its `mute` is in the file, a second
  // `up` from the repeats would be there as well.
  socket_->heard(heard_key("CMD_TV_MUTE"), SignalEnd::Silence);
  ASSERT_TRUE(wait_for_mutes(mutes + 1)) << ran_text();
  EXPECT_EQ(count_of(ran_text(), "up"), 1u) << ran_text();
}

TEST_F(LircdSocketTest, KeysHeardComeBetweenAnswersNeverInsideOne) {
  const int fd = taken_in_connection(path_);  // before any key is heard
  ASSERT_GE(fd, 0);
  constexpr int kRounds = 40;
  // Keys are heard on a thread of their own while this one sends commands, so that both kinds of
  // output compete for the same connection.
  std::thread hearing([&] {
    for (int i = 0; i < kRounds; ++i) {
      socket_->heard(heard_key("CMD_TV_MUTE"), SignalEnd::Silence);
      std::this_thread::sleep_for(1ms);
    }
  });
  std::string lines;
  for (int i = 0; i < kRounds; ++i) lines += "VERSION\nLIST\n";
  // The text is 40 times 13 bytes, 520 in all, and goes out as ten pieces of 50 and one of 20. The
  // cuts fall inside lines: the first piece ends in "LIS", and the socket must put the line
  // together across reads.
  for (std::size_t at = 0; at < lines.size(); at += 50) {
    const std::string piece = lines.substr(at, 50);
    ASSERT_EQ(::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(piece.size()));
    std::this_thread::sleep_for(1ms);
  }
  hearing.join();
  // Waits for both kinds of line, since the last key and the last reply may come in either order.
  const std::string got = read_from(fd, [&](const std::string& so_far) {
    return count_of(so_far, "END\n") >= 2 * kRounds && count_of(so_far, "CMD_TV_MUTE") >= kRounds;
  });
  ::close(fd);
  std::size_t keys = 0;
  std::size_t answers = 0;
  bool inside = false;
  for (const std::string& line : lines_of(got)) {
    // Within a reply everything up to END is passed over without a check. A key line that slipped
    // into one would be swallowed here, and `keys` would then fall short of 40.
    if (inside) {
      inside = line != "END";
    } else if (line == "BEGIN") {
      inside = true;
      ++answers;
    } else {
      EXPECT_EQ(line, "000000000000003a 00 CMD_TV_MUTE tvremote-model1-38381hz");
      ++keys;
    }
  }
  // Two commands in each of the 40 rounds make 80 replies.
  EXPECT_EQ(answers, 2u * kRounds);
  EXPECT_EQ(keys, static_cast<std::size_t>(kRounds));
}

TEST(LircdSocketStall, AClientThatStopsMidLineIsLetGoAndOthersAreServed) {
  TempDir dir;
  PressRecorder app;
  engine_test::RecordingLog log;
  const std::filesystem::path path = dir.path() / "lircd.socket";
  LircdSocketOptions options;
  // Shortened for the test, so that the stalled client is let go within a fraction of a second.
  options.unfinished_line_limit = 200ms;
  Expected<std::unique_ptr<LircdSocket>> started = LircdSocket::start(app, path, log, options);
  ASSERT_TRUE(started.ok()) << started.error();
  const int stalled = taken_in_connection(path);
  ASSERT_GE(stalled, 0);
  ASSERT_EQ(::send(stalled, "VERS", 4, MSG_NOSIGNAL), 4);
  const auto since = std::chrono::steady_clock::now();
  // The condition never holds, so this reads until the connection ends. The text must be empty:
  // the reply to the first VERSION was already read, and the half line gets none.
  EXPECT_EQ(read_from(stalled, [](const std::string&) { return false; }), "");
  EXPECT_GE(std::chrono::steady_clock::now() - since, 200ms);
  ::close(stalled);
  EXPECT_THAT(converse(path, "VERSION\n"), HasSubstr("SUCCESS"));
}

TEST(LircdSocketTcp, IrsendOnAnotherHostDrivesItOverTcp) {
  const auto irsend = testing_support::find_program("irsend");
  if (!irsend) GTEST_SKIP() << "LIRC's irsend is not installed (scripts/deps --test)";
  PressRecorder app;
  engine_test::RecordingLog log;
  LircdSocketOptions options;
  // Port 0 lets the system pick a free port, so runs side by side do not collide; tcp_port() then
  // tells which one it was.
  options.tcp = LircdTcpAddress{"127.0.0.1", 0};
  Expected<std::unique_ptr<LircdSocket>> started =
      LircdSocket::start(app, std::nullopt, log, options);
  ASSERT_TRUE(started.ok()) << started.error();
  const std::string address = "--address=127.0.0.1:" + std::to_string(started.value()->tcp_port());
  const ProgramRun sent =
      testing_support::run_program(*irsend, {address, "SEND_ONCE", kModel2Remote, "CMD_TV_MUTE"});
  EXPECT_EQ(sent.status, 0) << sent.output;
  const ProgramRun listed = testing_support::run_program(*irsend, {address, "LIST", "", ""});
  EXPECT_EQ(lines_of(listed.output).size(), 9u) << "the exports' eight and the learned keys'";
  ASSERT_EQ(app.presses().size(), 1u);
  EXPECT_EQ(app.presses().front().key, "CMD_TV_MUTE");
  EXPECT_EQ(app.presses().front().model, 2);
  EXPECT_EQ(log.lines().front(), "info: LIRC clients are answered on 127.0.0.1:" +
                                     std::to_string(started.value()->tcp_port()));
}

TEST(LircdSocketPath, ReplacesAStaleSocketAndRefusesALiveOneOrAnotherFile) {
  TempDir dir;
  PressRecorder app;
  engine_test::RecordingLog log;
  const std::filesystem::path path = dir.path() / "lircd.socket";
  {
    // The inner block keeps the first socket listening while the second start is tried on the same
    // path. Its stop() must take the file away, which also clears the path for the bind below.
    Expected<std::unique_ptr<LircdSocket>> first = LircdSocket::start(app, path, log);
    ASSERT_TRUE(first.ok()) << first.error();
    const Expected<std::unique_ptr<LircdSocket>> second = LircdSocket::start(app, path, log);
    ASSERT_FALSE(second.ok());
    EXPECT_THAT(second.error(), HasSubstr("in use"));
    first.value()->stop();
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // A crashed run's socket: a file that nobody listens on.
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  // Binding creates the file, and closing the descriptor does not remove it. What is left is a
  // socket file that refuses connections, unlike the live one above.
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);
  // The started socket lives only until the end of this statement.
  EXPECT_TRUE(LircdSocket::start(app, path, log).ok());

  const std::filesystem::path file = dir.path() / "notes.txt";
  std::ofstream(file) << "keep me";
  // A file that is not a socket must be refused and left where it is, not cleared away like a
  // stale socket.
  EXPECT_FALSE(LircdSocket::start(app, file, log).ok());
  EXPECT_TRUE(std::filesystem::exists(file));
  const Expected<std::unique_ptr<LircdSocket>> too_long =
      LircdSocket::start(app, dir.path() / std::string(120, 'n'), log);
  ASSERT_FALSE(too_long.ok());
  EXPECT_THAT(too_long.error(), HasSubstr("characters"));
}

TEST(LircdSocketPath, RefusesADirectoryWhereAnotherUserCouldReplaceTheSocket) {
  TempDir dir;
  PressRecorder app;
  engine_test::RecordingLog log;
  struct Case {
    std::filesystem::perms mode;
    std::string refusal;  // empty: taken
  };
  using std::filesystem::perms;
  // What counts is whether someone other than the owner may write to the directory. Modes 0777 and
  // 0770 are refused; 01777, the mode of /tmp, is taken because the sticky bit keeps users from
  // replacing each other's files; 0741 is taken because group and others may not write.
  const std::vector<Case> cases{
      {perms::all, "may be changed by other users (mode 0777, without the sticky bit)"},
      {perms::owner_all | perms::group_all, "(mode 0770, without the sticky bit)"},
      {perms::all | perms::sticky_bit, ""},
      {perms::owner_all | perms::group_read | perms::others_exec, ""},
  };
  for (const Case& c : cases) {
    const std::filesystem::path place = dir.path() / "place";
    std::filesystem::create_directory(place);
    // Set separately because the mode given to a new directory is cut down by the umask, while
    // this call sets exactly the bits of the case.
    std::filesystem::permissions(place, c.mode);
    SCOPED_TRACE(c.refusal);
    const Expected<std::unique_ptr<LircdSocket>> started =
        LircdSocket::start(app, place / "lircd.socket", log);
    if (c.refusal.empty()) {
      EXPECT_TRUE(started.ok()) << started.error();
    } else {
      ASSERT_FALSE(started.ok());
      EXPECT_THAT(started.error(), HasSubstr("its directory " + place.string()));
      EXPECT_THAT(started.error(), HasSubstr(c.refusal));
      // The refusal must come before anything is created in the directory.
      EXPECT_FALSE(std::filesystem::exists(place / "lircd.socket"));
    }
    // Gives the owner full access again, so that the directory can be emptied and the next case
    // starts from a new one.
    std::filesystem::permissions(place, perms::owner_all);
    std::filesystem::remove_all(place);
  }
}

}  // namespace
}  // namespace tvremote
