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
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ir/export_lircd.hpp"
#include "runtime/os/os_test_support.hpp"
#include "support/program_run.hpp"

namespace tvremote {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::TempDir;
using testing_support::ProgramRun;

constexpr auto kWatchdog = 20s;
constexpr const char* kModel1Remote = "tvremote-model1-38029hz";
constexpr const char* kModel2Remote = "tvremote-model2-38029hz";

// An app that records every key press. It answers each at once, as sent or as not sent, or
// keeps the answers back until told.
class PressRecorder final : public AppGateway {
 public:
  enum class Answer { Sent, NotSent, Later };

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
  void send_key(const SendRequest& request, AppCallPtr<SendReply> call) override {
    std::lock_guard lock(mutex_);
    presses_.push_back(request);
    if (answer_ == Answer::Later) {
      kept_.push_back(std::move(call));
    } else if (call->take()) {
      call->answer(SendReply{SendOutcome::Done, answer_ == Answer::Sent, {}, 1});
    }
    pressed_.notify_all();
  }

  void answer_with(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
  }
  // Answers the kept presses as sent.
  void release() {
    std::lock_guard lock(mutex_);
    for (const AppCallPtr<SendReply>& call : kept_)
      if (call->take()) call->answer(SendReply{SendOutcome::Done, true, {}, 1});
    kept_.clear();
  }
  bool wait_for_presses(std::size_t count) {
    std::unique_lock lock(mutex_);
    return pressed_.wait_for(lock, kWatchdog, [&] { return presses_.size() >= count; });
  }
  std::vector<SendRequest> presses() {
    std::lock_guard lock(mutex_);
    return presses_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable pressed_;
  std::vector<SendRequest> presses_;
  std::vector<AppCallPtr<SendReply>> kept_;
  Answer answer_ = Answer::Sent;
};

int connect_to(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends `text` on a connection of its own and reads until `answers` replies have ended, the
// server closes, or the watchdog fires.
std::string converse(const std::filesystem::path& path, const std::string& text,
                     std::size_t answers = 1) {
  const int fd = connect_to(path);
  if (fd < 0) return "<cannot connect>";
  [[maybe_unused]] const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  std::string got;
  const auto give_up = std::chrono::steady_clock::now() + kWatchdog;
  std::size_t ends = 0;
  while (ends < answers && std::chrono::steady_clock::now() < give_up) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    ends = 0;
    for (std::size_t at = 0; (at = got.find("END\n", at)) != std::string::npos; at += 4) ++ends;
  }
  ::close(fd);
  return got;
}

class LircdSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    irsend_ = testing_support::find_program("irsend");
    if (!irsend_) GTEST_SKIP() << "LIRC's irsend is not installed (scripts/deps --test)";
    Expected<std::unique_ptr<LircdSocket>> started = LircdSocket::start(app_, path_);
    ASSERT_TRUE(started.ok()) << started.error();
    socket_ = std::move(started.value());
  }

  ProgramRun irsend(std::vector<std::string> words) const {
    words.insert(words.begin(), {"-d", path_.string()});
    return testing_support::run_program(*irsend_, words);
  }

  TempDir dir_;
  std::filesystem::path path_ = dir_.path() / "lircd.socket";
  PressRecorder app_;
  std::optional<std::filesystem::path> irsend_;
  std::unique_ptr<LircdSocket> socket_;
};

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
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::vector<std::string> names;
  for (const int model : {1, 2})
    for (const LircdRemote& remote : lircd_remotes(model)) names.push_back(remote.name);
  const ProgramRun remotes = irsend({"LIST", "", ""});
  EXPECT_EQ(remotes.status, 0) << remotes.output;
  EXPECT_EQ(lines_of(remotes.output), names);

  const LircdRemote remote = lircd_remotes(2).front();
  const ProgramRun keys = irsend({"LIST", remote.name, ""});
  const std::vector<std::string> listed = lines_of(keys.output);
  ASSERT_EQ(listed.size(), remote.entries.size()) << keys.output;
  EXPECT_EQ(listed.front(), "0000000000000001 " + std::string(remote.entries.front()->key));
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

TEST_F(LircdSocketTest, EveryMalformedOrUnknownLineGetsLircdsError) {
  const std::string remote = kModel1Remote;
  struct Case {
    std::string line;
    std::string error;  // the data line of the ERROR reply
  };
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
      {"LIST nosuch\n", "unknown remote: \"nosuch\""},
      {"LIST " + remote + " NOPE\n", "unknown command: \"NOPE\""},
      {std::string("SEND_ONCE \0\xff\n", 13), std::string("unknown remote: \"\0\xff\"", 20)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converse(path_, c.line),
              "BEGIN\n" + c.line + "ERROR\nDATA\n1\n" + c.error + "\nEND\n")
        << c.line;
  }
  // A line without an end, longer than lircd reads, ends its client; the socket serves on.
  EXPECT_THAT(converse(path_, std::string(300, 'x')), HasSubstr("bad send packet"));
  EXPECT_EQ(converse(path_, "VERSION\r\nsend_once " + remote + " CMD_TV_MUTE\n", 2),
            "BEGIN\nVERSION\r\nSUCCESS\nDATA\n1\ntvremote 0.1.0\nEND\n"
            "BEGIN\nsend_once " +
                remote +
                " CMD_TV_MUTE\nERROR\nDATA\n1\nunknown command: "
                "\"CMD_TV_MUTE\"\nEND\n");
  EXPECT_TRUE(app_.presses().empty());
}

TEST_F(LircdSocketTest, AHeldKeyRepeatsUntilSendStopFromAnotherConnection) {
  ASSERT_EQ(irsend({"SEND_START", kModel2Remote, "CMD_TV_VOLUME_UP"}).status, 0);
  ASSERT_TRUE(app_.wait_for_presses(3));
  const ProgramRun busy = irsend({"SEND_ONCE", kModel2Remote, "CMD_TV_MUTE"});
  EXPECT_NE(busy.status, 0);
  EXPECT_THAT(busy.output, HasSubstr("busy: repeating"));
  EXPECT_THAT(irsend({"SEND_START", kModel1Remote, "CMD_TV_POWER_TOGGLE"}).output,
              HasSubstr("already repeating"));
  EXPECT_THAT(irsend({"SEND_STOP", kModel2Remote, "CMD_TV_MUTE"}).output,
              HasSubstr("not repeating"));
  ASSERT_EQ(irsend({"SEND_STOP", kModel2Remote, "CMD_TV_VOLUME_UP"}).status, 0);
  const std::size_t held = app_.presses().size();
  for (const SendRequest& press : app_.presses()) EXPECT_EQ(press.key, "CMD_TV_VOLUME_UP");

  // Nothing more of the held key: the next press is the next command's.
  EXPECT_EQ(irsend({"SEND_ONCE", kModel2Remote, "CMD_TV_MUTE"}).status, 0);
  const std::vector<SendRequest> presses = app_.presses();
  ASSERT_EQ(presses.size(), held + 1);
  EXPECT_EQ(presses.back().key, "CMD_TV_MUTE");
  EXPECT_THAT(irsend({"SEND_STOP", "", ""}).output, HasSubstr("not repeating"));
}

TEST_F(LircdSocketTest, AClientThatLeavesMidCommandEndsOnlyThatCommand) {
  app_.answer_with(PressRecorder::Answer::Later);
  const int fd = connect_to(path_);
  ASSERT_GE(fd, 0);
  const std::string line = std::string("SEND_ONCE ") + kModel2Remote + " CMD_TV_MUTE 5\n";
  ASSERT_EQ(::send(fd, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
  ASSERT_TRUE(app_.wait_for_presses(1));
  ::close(fd);
  app_.answer_with(PressRecorder::Answer::Sent);
  app_.release();
  EXPECT_EQ(irsend({"SEND_ONCE", kModel1Remote, "CMD_TV_POWER_TOGGLE"}).status, 0);
  const std::vector<SendRequest> presses = app_.presses();
  ASSERT_EQ(presses.size(), 2u);  // the other five repeats were dropped with their client
  EXPECT_EQ(presses.back().key, "CMD_TV_POWER_TOGGLE");
}

TEST_F(LircdSocketTest, FiftyClientsAtOnceAreEachAnswered) {
  constexpr int kClients = 50;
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
  EXPECT_EQ(app_.presses().size(), static_cast<std::size_t>(kClients));
}

TEST_F(LircdSocketTest, ASendThatFailsOrIsNeverAnsweredIsAnError) {
  app_.answer_with(PressRecorder::Answer::NotSent);
  const ProgramRun failed = irsend({"SEND_ONCE", kModel1Remote, "CMD_TV_POWER_TOGGLE"});
  EXPECT_NE(failed.status, 0);
  EXPECT_THAT(failed.output, HasSubstr("transmission failed"));
  app_.answer_with(PressRecorder::Answer::Later);
  const ProgramRun stuck = irsend({"SEND_ONCE", kModel1Remote, "CMD_TV_POWER_TOGGLE"});
  EXPECT_NE(stuck.status, 0);
  EXPECT_THAT(stuck.output, HasSubstr("the app did not answer in time"));
}

TEST(LircdSocketPath, ReplacesAStaleSocketAndRefusesALiveOneOrAnotherFile) {
  TempDir dir;
  PressRecorder app;
  const std::filesystem::path path = dir.path() / "lircd.socket";
  {
    Expected<std::unique_ptr<LircdSocket>> first = LircdSocket::start(app, path);
    ASSERT_TRUE(first.ok()) << first.error();
    const Expected<std::unique_ptr<LircdSocket>> second = LircdSocket::start(app, path);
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
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);
  EXPECT_TRUE(LircdSocket::start(app, path).ok());

  const std::filesystem::path file = dir.path() / "notes.txt";
  std::ofstream(file) << "keep me";
  EXPECT_FALSE(LircdSocket::start(app, file).ok());
  EXPECT_TRUE(std::filesystem::exists(file));
  const Expected<std::unique_ptr<LircdSocket>> too_long =
      LircdSocket::start(app, dir.path() / std::string(120, 'n'));
  ASSERT_FALSE(too_long.ok());
  EXPECT_THAT(too_long.error(), HasSubstr("characters"));
}

}  // namespace
}  // namespace tvremote
