#include "app/cli/doctor.hpp"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/lirc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "app/data/app_data.hpp"
#include "app/data/data_dir.hpp"
#include "app/data/running_app.hpp"
#include "fakes/standin_lirc_device.hpp"
#include "runtime/os/instance_lock.hpp"
#include "runtime/os/os_test_support.hpp"
#include "support/program_run.hpp"

namespace tvremote {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using tvremote::testing::TempDir;
using tvremote::testing::write_bytes;

// A full-featured transmitter; a device with LIRC_CAN_SEND_PULSE alone is reported with a fixed
// carrier and a fixed duty cycle.
constexpr std::uint32_t kSends =
    LIRC_CAN_SEND_PULSE | LIRC_CAN_SET_SEND_CARRIER | LIRC_CAN_SET_SEND_DUTY_CYCLE;
constexpr std::uint32_t kReceivesOnly = LIRC_CAN_REC_MODE2;
// Owners the checks judge a device by when the test runs as root; no such users need exist.
constexpr uid_t kTestUser = 4243;
constexpr uid_t kOtherUser = 4244;

bool running_as_root() {
  return ::geteuid() == 0;
}

// The finding whose text holds `text`; fails the test when there is none.
Finding finding_about(const Findings& found, const std::string& text) {
  // The first match in report order wins, so `text` has to be specific enough to miss the earlier
  // findings.
  for (const Finding& finding : found) {
    if (finding.what.find(text) != std::string::npos) return finding;
  }
  // Records the failure without ending the test; the blank finding returned lets the caller's own
  // expectations run on.
  ADD_FAILURE() << "no finding about " << text;
  return {};
}

// A /dev of stand-in lirc devices, each a file whose owner, group and mode the checks read.
// As root, the checks judge them for a plain user, since root may open anything.
class DoctorDevices : public ::testing::Test {
 protected:
  DoctorDevices() {
    setup.device_dir = dev.path();
    setup.calls = &calls;
    // The uid, the groups and the name of the user judged; the name "tv" is what the expected
    // messages and fixes show when the test runs as root.
    setup.user =
        running_as_root() ? UserIdentity{kTestUser, {kTestUser}, "tv"} : UserIdentity::current();
  }

  std::filesystem::path device(const std::string& name, std::uint32_t features,
                               mode_t mode = 0600) {
    const std::filesystem::path path = dev.path() / name;
    write_bytes(path, "");
    // chmod is not subject to the umask, so the file has exactly the mode that the messages are
    // compared with.
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    if (running_as_root()) {
      // Given to the judged user, so that by default the device is one that user may open; a test
      // that wants a refusal changes the owner afterwards.
      EXPECT_EQ(::chown(path.c_str(), kTestUser, kTestUser), 0);
    }
    // The features are kept by path, since a plain file cannot answer the LIRC feature query.
    calls.add(path.string(), features);
    return path;
  }

  TempDir dev;
  StandInLircDevices calls;
  DoctorSetup setup;
};

TEST_F(DoctorDevices, NamesWhatEachDeviceCanDoAndTheTransmitterAutoChooses) {
  device("lirc0", kReceivesOnly);
  const std::filesystem::path sender = device("lirc1", kSends);
  device("lirc2", LIRC_CAN_SEND_PULSE);
  // It could send, but its name is not that of a lirc device: four findings, three devices and the
  // choice, show that it is passed over.
  device("not-lirc", kSends);

  const Findings found = check_transmitters(setup, EmitterSetting{});
  ASSERT_EQ(found.size(), 4u);
  for (const Finding& finding : found) EXPECT_EQ(finding.kind, Finding::Kind::Ok) << finding.what;
  EXPECT_THAT(found[0].what, HasSubstr("lirc0: receives only"));
  EXPECT_THAT(found[1].what, HasSubstr("lirc1: sends, carrier can be set, duty cycle can be set"));
  EXPECT_THAT(found[2].what, HasSubstr("lirc2: sends, fixed carrier, fixed duty cycle"));
  // lirc2 can send as well, yet the choice falls on lirc1, whose carrier can be set.
  EXPECT_EQ(found[3].what, "--ir auto chooses " + sender.string());
}

TEST_F(DoctorDevices, ASettingThatCannotSendStopsTheRemoteAndNamesTheOneThatCan) {
  const std::filesystem::path receiver = device("lirc0", kReceivesOnly);
  const std::filesystem::path sender = device("lirc1", kSends);
  struct Case {
    EmitterSetting ir;
    std::string what;
    std::string fix;
  };
  // A receiver, a device that does not exist, and no emitter at all. The first two fixes name
  // lirc1, the one device here that sends; the third goes back to auto.
  const Case cases[] = {
      {{EmitterKind::Lirc, receiver},
       "cannot send (receiver only)",
       "--ir lirc:" + sender.string()},
      {{EmitterKind::Lirc, dev.path() / "lirc7"}, "is missing", "--ir lirc:" + sender.string()},
      {{EmitterKind::None, {}}, "no IR is sent", "--ir auto"},
  };
  for (const Case& c : cases) {
    // The devices' own findings come first and the verdict on the --ir setting comes last.
    const Finding last = check_transmitters(setup, c.ir).back();
    EXPECT_EQ(last.kind, Finding::Kind::Blocking) << last.what;
    EXPECT_THAT(last.what, HasSubstr(c.what));
    EXPECT_THAT(last.fix, HasSubstr(c.fix));
  }
  // With the same devices, naming the sender is accepted, so the refusals above come from the
  // setting and not from the directory.
  EXPECT_EQ(check_transmitters(setup, {EmitterKind::Lirc, sender}).back().kind, Finding::Kind::Ok);
}

TEST_F(DoctorDevices, NoTransmitterAtAllStopsTheRemote) {
  device("lirc0", kReceivesOnly);
  // The default EmitterSetting is auto, which has only a receiver to look at here.
  const Finding last = check_transmitters(setup, EmitterSetting{}).back();
  EXPECT_EQ(last.kind, Finding::Kind::Blocking);
  EXPECT_THAT(last.what, HasSubstr("--ir auto finds no IR transmitter"));
  EXPECT_THAT(last.fix, HasSubstr("gpio-ir-tx"));
}

TEST_F(DoctorDevices, ADeviceTheUserMayNotOpenIsNamedWithItsOwnerGroupAndMode) {
  if (!running_as_root()) {
    GTEST_SKIP() << "a device owned by another user needs chown, which only root may do";
  }
  // Mode 0600 and another owner: no group membership could open it, so the fix is a udev rule.
  const std::filesystem::path private_one = device("lirc0", kSends);
  ASSERT_EQ(::chown(private_one.c_str(), kOtherUser, kOtherUser), 0);
  // Mode 0660 with root as owner: joining the group is enough, so the fix is usermod.
  const std::filesystem::path group_one = device("lirc1", kSends, 0660);
  ASSERT_EQ(::chown(group_one.c_str(), 0, kOtherUser), 0);

  const Findings found = check_transmitters(setup, EmitterSetting{});
  const Finding mode_only = finding_about(found, "lirc0");
  EXPECT_EQ(mode_only.kind, Finding::Kind::Problem);
  EXPECT_THAT(mode_only.what, AllOf(HasSubstr("tv may not open it"), HasSubstr("-rw-------"),
                                    HasSubstr("tv is not in")));
  EXPECT_THAT(mode_only.fix, HasSubstr("udev rule"));
  const Finding by_group = finding_about(found, "lirc1");
  EXPECT_THAT(by_group.what, HasSubstr("-rw-rw----"));
  EXPECT_THAT(by_group.fix, HasSubstr("sudo usermod -aG "));
  EXPECT_THAT(by_group.fix, HasSubstr(" tv, then log in again"));
  // Both devices can send, but auto cannot use one that the user may not open.
  EXPECT_EQ(found.back().kind, Finding::Kind::Blocking) << "nothing left that sends";

  // Changes only the identity the checks judge by, not the files. lirc1 opens through its group
  // bits now, while lirc0 at 0600 would still be refused.
  setup.user.groups.push_back(kOtherUser);
  EXPECT_EQ(finding_about(check_transmitters(setup, EmitterSetting{}), "lirc1").kind,
            Finding::Kind::Ok)
      << "once the user is in the device's group";
}

TEST_F(DoctorDevices, ReceiversAreNamedAndTheChosenOneIsOpened) {
  const std::filesystem::path receiver = device("lirc0", kReceivesOnly);
  const std::filesystem::path sender = device("lirc1", LIRC_CAN_SEND_PULSE);

  Findings found = check_receivers(setup);
  // One finding for the receiver and one for the setting; the device that only sends gets none.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_THAT(found[0].what, HasSubstr("--ir-receive lirc:" + receiver.string()));
  EXPECT_EQ(found[1].what, "--ir-receive is off");

  setup.ir_receive = "lirc:" + receiver.string();
  EXPECT_EQ(check_receivers(setup).back().kind, Finding::Kind::Ok);
  setup.ir_receive = "lirc:" + sender.string();
  found = check_receivers(setup);
  EXPECT_EQ(found.back().kind, Finding::Kind::Blocking);
  EXPECT_THAT(found.back().what, HasSubstr("cannot receive"));
  // Not a lirc: setting at all, and it blocks just as a device that cannot receive does.
  setup.ir_receive = "radio";
  EXPECT_EQ(check_receivers(setup).back().kind, Finding::Kind::Blocking);
}

TEST(DoctorDataDir, SaysWhatStandsInTheWayOfTheStore) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  // The directory has not been made yet, and the check must cope with that.
  EXPECT_THAT(check_data_dir(data).back().what, HasSubstr("not there yet"));

  // Creates the directory and its store, then lets go of them at once, since the result is a
  // temporary; the lock can be taken further down.
  ASSERT_TRUE(open_app_data(data).ok());
  Findings found = check_data_dir(data);
  EXPECT_THAT(found.front().what, HasSubstr("is yours alone (mode 0700)"));
  EXPECT_EQ(found.back().what, "store " + store_file(data).string() + " opens");

  {
    // Another process's start holds the lock, without a runtime file.
    Expected<InstanceLock> held = InstanceLock::acquire(data);
    ASSERT_TRUE(held.ok());
    found = check_data_dir(data);
    // A held lock with no runtime file to explain it blocks, and the finding names the holder,
    // which is this test process.
    EXPECT_EQ(found.back().kind, Finding::Kind::Blocking);
    EXPECT_THAT(found.back().what, HasSubstr("pid " + std::to_string(::getpid())));

    // A running app: the lock and its runtime file.
    ASSERT_TRUE(publish_running_app(data, {::getpid(), "http://127.0.0.1:8080", "ab12"}).ok());
    // With the runtime file in place the same lock counts as the running app's, and the last
    // finding is Ok again.
    found = check_data_dir(data);
    EXPECT_THAT(finding_about(found, "held by the running tvremote").what,
                HasSubstr("(pid " + std::to_string(::getpid()) + ", http://127.0.0.1:8080)"));
    EXPECT_EQ(found.back().kind, Finding::Kind::Ok) << found.back().what;
    // Withdrawn while the lock is still held; the lock itself goes at the end of the block, so the
    // checks below meet neither.
    withdraw_running_app(data);
  }

  // Overwrites the store made above, leaving the directory and its mode as they were, so the last
  // finding is about the file's contents.
  write_bytes(store_file(data), "not a database");
  found = check_data_dir(data);
  EXPECT_EQ(found.back().kind, Finding::Kind::Blocking);
  EXPECT_THAT(found.back().fix, HasSubstr("mv " + store_file(data).string()));

  ASSERT_EQ(::chmod(data.c_str(), 0775), 0);
  found = check_data_dir(data);
  // Group write access ends the check at its first finding: the store is still broken here, but it
  // is not reported.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.front().kind, Finding::Kind::Blocking);
  EXPECT_EQ(found.front().fix,
            "chmod go-w " + data.string() + " (and chown it to you if it is another user's)");
}

// A loopback port that a socket of this test listens on.
class HeldPort {
 public:
  HeldPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // Zeroed, so the port asked for is 0 and the kernel picks a free one; getsockname() then tells
    // which, and two tests running at once do not collide.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(fd_, 1) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("cannot listen on a loopback port");
    }
    // The socket address holds the port in network byte order.
    port_ = ntohs(address.sin_port);
  }
  ~HeldPort() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;
  std::uint16_t port() const { return port_; }

 private:
  int fd_;
  std::uint16_t port_ = 0;
};

TEST(DoctorListen, AHeldPortIsAProblemUnlessTheRunningTvremoteHoldsIt) {
  TempDir data;
  const HeldPort held;
  const ListenAddress listen{"127.0.0.1", held.port()};
  Findings found = check_listen(listen, data.path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, Finding::Kind::Blocking);
  EXPECT_THAT(found[0].what, HasSubstr("is in use"));
  EXPECT_THAT(found[0].fix, HasSubstr("--listen HOST:PORT"));

  // Both halves are needed for the port to count as the app's own: the lock held, and a runtime
  // file whose URL has this port.
  Expected<InstanceLock> lock = InstanceLock::acquire(data.path());
  ASSERT_TRUE(lock.ok());
  const std::string url = "http://127.0.0.1:" + std::to_string(held.port());
  ASSERT_TRUE(publish_running_app(data.path(), {::getpid(), url, "ab12"}).ok());
  found = check_listen(listen, data.path());
  EXPECT_EQ(found[0].kind, Finding::Kind::Ok);
  // The finding gives an address to open, made of the published URL and token.
  EXPECT_THAT(found[0].what,
              HasSubstr("held by the running tvremote (pid " + std::to_string(::getpid()) +
                        "): open " + url + "/#token=ab12"));
  withdraw_running_app(data.path());

  // Port 0 asks for any free port, so it cannot be in use even while the other one is held.
  EXPECT_EQ(check_listen({"127.0.0.1", 0}, data.path())[0].kind, Finding::Kind::Ok);
}

TEST(DoctorConfig, NamesTheKeysThatAreNotAtTheirDefaultsAndRefusesABadFile) {
  TempDir dir;
  DoctorSetup setup;
  setup.device_dir = dir.path();  // no devices
  setup.data_dir = dir.path() / "data";
  // Port 0 keeps the listen check from depending on what else runs on the machine.
  setup.listen = "127.0.0.1:0";
  setup.config_file = dir.path() / "tv.toml";
  // Three keys are set, but only max_counter differs from its default; ir and loadingSpeed repeat
  // theirs and must stay out of the finding.
  write_bytes(*setup.config_file,
              "ir = \"auto\"\n[TestingMy]\nmax_counter = 50\n[LoadingScriptMy]\nloadingSpeed = "
              "2.1\n");
  Finding config = finding_about(run_doctor(setup), "TestingMy.max_counter");
  EXPECT_EQ(config.kind, Finding::Kind::Ok);
  EXPECT_THAT(config.what, HasSubstr("parses; not at their defaults: TestingMy.max_counter = 50"));
  EXPECT_THAT(config.what, ::testing::Not(HasSubstr("loadingSpeed")));
  EXPECT_THAT(config.what, ::testing::Not(HasSubstr("ir =")));

  // The key is known but its value is of the wrong type, so the finding names the key and blocks.
  write_bytes(*setup.config_file, "[TestingMy]\nmax_counter = \"many\"\n");
  config = finding_about(run_doctor(setup), "TestingMy.max_counter");
  EXPECT_EQ(config.kind, Finding::Kind::Blocking);
}

TEST(DoctorReport, ProblemsComeLastAndOnlyThoseThatStopTheRemoteFailIt) {
  const Finding ok{Finding::Kind::Ok, "fine", {}};
  const Finding problem{Finding::Kind::Problem, "odd", "tidy it"};
  const Finding blocking{Finding::Kind::Blocking, "broken", "mend it"};
  struct Case {
    Findings findings;
    std::string printed;
    int status;
  };
  // Ok findings move to the front and the rest keep their order: {blocking, ok, problem} prints
  // fine, broken, odd. Both bad kinds carry the label "problem"; only the exit status, 1 against
  // 0, tells them apart.
  const Case cases[] = {
      {{ok, ok}, "ok       fine\nok       fine\n", 0},
      {{problem, ok}, "ok       fine\nproblem  odd\n  fix:   tidy it\n", 0},
      {{blocking, ok, problem},
       "ok       fine\nproblem  broken\n  fix:   mend it\nproblem  odd\n  fix:   tidy it\n",
       1},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(print_findings(c.findings, out), c.status);
    EXPECT_EQ(out.str(), c.printed);
  }
}

TEST(DoctorCommand, ReportsALockedDataDirectoryAndAHeldPortLastAndExits1) {
  TempDir data;
  Expected<InstanceLock> lock = InstanceLock::acquire(data.path());
  ASSERT_TRUE(lock.ok());
  // Held, like the lock, until the program has ended. No runtime file is published, so neither can
  // be put down to a running app.
  const HeldPort held;
  const testing_support::ProgramRun run =
      testing_support::run_tvremote({"doctor", "--data-dir", data.path().string(), "--listen",
                                     "127.0.0.1:" + std::to_string(held.port()), "--ir",
                                     "capture:" + (data.path() / "ir.txt").string()},
                                    testing_support::Stderr::Kept);
  EXPECT_EQ(run.status, 1) << run.output;
  // The last "ok" line has to start before the first "problem" line. If no such line were found,
  // npos would make the comparison below fail.
  const std::size_t last_ok = run.output.rfind("\nok ");
  const std::size_t first_problem = run.output.find("problem  ");
  ASSERT_NE(first_problem, std::string::npos) << run.output;
  EXPECT_LT(last_ok, first_problem) << run.output;
  EXPECT_THAT(run.output.substr(first_problem),
              AllOf(HasSubstr("pid " + std::to_string(::getpid())), HasSubstr("is in use"),
                    HasSubstr("  fix:   ")));

  EXPECT_EQ(
      testing_support::run_tvremote({"--data-dir", "D", "doctor"}, testing_support::Stderr::Kept)
          .status,
      109)
      << "the app's options go after the command";
}

}  // namespace
}  // namespace tvremote
