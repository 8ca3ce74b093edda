// The exports read back by the tools they are for: LIRC's lircd and irsend, and v4l-utils'
// ir-ctl. Each test skips, saying why, where its tool is not installed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ir/catalogue_entries.hpp"
#include "ir/export_lircd.hpp"
#include "runtime/os/os_test_support.hpp"
#include "support/program_run.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;
using testing_support::find_program;
using testing_support::ProgramRun;
using testing_support::run_command;
using testing_support::shell_quoted;
using testing_support::Stderr;

void export_to(const std::string& format, int model, const std::filesystem::path& output) {
  const ProgramRun run = testing_support::run_tvremote(
      {"export", "--format", format, "--model", std::to_string(model), "--output", output.string()},
      Stderr::Kept);
  ASSERT_EQ(run.status, 0) << run.output;
}

// lircd on a configuration, with the "file" driver, which writes what it sends to a file as
// "pulse N" and "space N" lines. Its socket is made and listening before lircd starts and is
// handed to it the way a service manager hands one over, so clients can connect at once; the
// daemon is stopped when this object goes, and dies with the test process if that goes first.
class LircdProcess {
 public:
  LircdProcess(const std::filesystem::path& lircd, const std::filesystem::path& config,
               const std::filesystem::path& dir)
      : socket_path_(dir / "lircd.socket"), sent_path_(dir / "sent.txt") {
    write_bytes(dir / "lirc_options.conf", "");  // not the system's options
    write_bytes(sent_path_, "");
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path_.c_str(), sizeof address.sun_path - 1);
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0) {
      ADD_FAILURE() << "cannot listen on " << socket_path_ << ": " << std::strerror(errno);
      return;
    }
    const std::vector<std::string> arguments{
        lircd.string(),
        "--nodaemon",
        "--options-file=" + (dir / "lirc_options.conf").string(),
        "--driver=file",
        "--device=" + sent_path_.string(),
        "--output=" + (dir / "lircd.unused-socket").string(),
        "--pidfile=" + (dir / "lircd.pid").string(),
        "--logfile=" + (dir / "lircd.log").string(),
        config.string(),
    };
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(126);
      ::dup2(listener_, kFirstPassedFd);
      char listen_pid[32];
      std::snprintf(listen_pid, sizeof listen_pid, "%d", static_cast<int>(::getpid()));
      ::setenv("LISTEN_FDS", "1", 1);
      ::setenv("LISTEN_PID", listen_pid, 1);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    if (pid_ < 0) ADD_FAILURE() << "fork failed";
  }
  LircdProcess(const LircdProcess&) = delete;
  LircdProcess& operator=(const LircdProcess&) = delete;

  ~LircdProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
      pollfd ended{pidfd, POLLIN, 0};
      if (pidfd < 0 || ::poll(&ended, 1, 10'000) != 1) {
        ADD_FAILURE() << "lircd did not stop within 10 s";
        ::kill(pid_, SIGKILL);
      }
      if (pidfd >= 0) ::close(pidfd);
      ::waitpid(pid_, nullptr, 0);
    }
    if (listener_ >= 0) ::close(listener_);
  }

  // irsend against this daemon only.
  ProgramRun irsend(const std::filesystem::path& irsend, const std::vector<std::string>& words) {
    std::string command =
        shell_quoted(irsend.string()) + " --device=" + shell_quoted(socket_path_.string());
    for (const std::string& word : words) command += " " + shell_quoted(word);
    return run_command(command);
  }

  const std::filesystem::path& sent_path() const { return sent_path_; }

 private:
  static constexpr int kFirstPassedFd = 3;  // where a handed-over socket is found

  std::filesystem::path socket_path_;
  std::filesystem::path sent_path_;
  int listener_ = -1;
  pid_t pid_ = -1;
};

// Word `word` (from 0) of each line that has it: the names in irsend's LIST answers.
std::vector<std::string> listed(const std::string& output, std::size_t word) {
  std::vector<std::string> names;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> parts;
    for (std::string part; words >> part;) parts.push_back(part);
    if (parts.size() > word) names.push_back(parts[word]);
  }
  return names;
}

// One model a test, so that the two run side by side: lircd keeps its remote's gap after every
// code, which makes a model's codes take about half a minute.
class LircdExport : public ::testing::TestWithParam<int> {
 protected:
  static std::filesystem::path lircd_export(int model, const TempDir& dir) {
    const std::filesystem::path config = dir.path() / "tvremote.lircd.conf";
    export_to("lircd", model, config);
    return config;
  }
};

TEST_P(LircdExport, LoadsTheConfigurationAndSendsEveryCodeAsTheAppDoes) {
  const auto lircd = find_program("lircd");
  const auto irsend = find_program("irsend");
  if (!lircd || !irsend) GTEST_SKIP() << "LIRC's lircd and irsend are not installed (scripts/deps)";

  const int model = GetParam();
  TempDir dir;
  const std::filesystem::path config = lircd_export(model, dir);
  LircdProcess daemon(*lircd, config, dir.path());

  const ProgramRun remotes = daemon.irsend(*irsend, {"LIST", "", ""});
  const std::string log = read_bytes(dir.path() / "lircd.log");
  ASSERT_EQ(remotes.status, 0) << remotes.output << log;
  // lircd reports what its parser cannot take in its log, and leaves such a remote out.
  std::istringstream log_lines(log);
  for (std::string line; std::getline(log_lines, line);) {
    const bool complaint = line.find("Error") != std::string::npos ||
                           (line.find("Warning") != std::string::npos &&
                            line.find("Running as root") == std::string::npos &&
                            line.find("Log re-opened") == std::string::npos);
    EXPECT_FALSE(complaint) << line;
  }
  std::map<std::string, std::string> remote_of_key;
  for (const std::string& remote : listed(remotes.output, 0)) {
    const ProgramRun codes = daemon.irsend(*irsend, {"LIST", remote, ""});
    ASSERT_EQ(codes.status, 0) << codes.output;
    for (const std::string& key : listed(codes.output, 1)) {
      EXPECT_TRUE(remote_of_key.emplace(key, remote).second) << key << " is in two remotes";
    }
  }
  const std::vector<const CatalogueEntry*> entries = entries_of_model(model);
  ASSERT_EQ(remote_of_key.size(), entries.size());

  // Every code, in field order, one irsend each; the driver appends what lircd sends.
  for (const CatalogueEntry* entry : entries) {
    const std::string key(entry->key);
    ASSERT_TRUE(remote_of_key.contains(key)) << key << " is in no remote";
    EXPECT_THAT(remote_of_key[key],
                HasSubstr("-" + std::to_string(entry->signal.carrier_hz) + "hz"));
    const ProgramRun sent = daemon.irsend(*irsend, {"SEND_ONCE", remote_of_key[key], key});
    ASSERT_EQ(sent.status, 0) << key << ": " << sent.output;
  }
  std::istringstream lines(read_bytes(daemon.sent_path()));
  std::string keyword;
  std::uint32_t value = 0;
  for (const CatalogueEntry* entry : entries) {
    SCOPED_TRACE(std::string(entry->key));
    std::vector<std::uint32_t> durations;
    for (std::size_t i = 0; i < entry->sent.size() && lines >> keyword >> value; ++i) {
      EXPECT_EQ(keyword, i % 2 == 0 ? "pulse" : "space");
      durations.push_back(value);
    }
    EXPECT_EQ(durations, entry->sent);
    ASSERT_TRUE(lines >> keyword >> value);
    EXPECT_EQ(keyword, "space") << "the remote's gap after the code";
    EXPECT_GE(value, entry->lead_out_us);
  }
  EXPECT_FALSE(lines >> keyword) << "more was sent than the codes";
}

// LIRC's simulator sends every code of the file through lircd's own sending code and decodes
// the result with its receiving code, which names each key as the shared-frames list of
// docs/ir-tools.md says: lircd_match() is the rule that list comes from.
TEST_P(LircdExport, ReceivesEachKeyUnderTheNameThatLircdMatchGives) {
  const auto irsimsend = find_program("irsimsend");
  const auto irsimreceive = find_program("irsimreceive");
  if (!irsimsend || !irsimreceive)
    GTEST_SKIP() << "LIRC's irsimsend is not installed (scripts/deps)";

  const int model = GetParam();
  TempDir dir;
  const std::filesystem::path config = lircd_export(model, dir);
  // irsimsend names each key it sends and writes the signals to simsend.out where it runs; a
  // start space keeps the first code apart from the start of the file.
  const ProgramRun sent = run_command("env -C " + shell_quoted(dir.path().string()) + " " +
                                      shell_quoted(irsimsend->string()) + " -s 200000 " +
                                      shell_quoted(config.string()));
  ASSERT_EQ(sent.status, 0) << sent.output;
  // irsimreceive leaves its driver's dummy.out where it runs.
  const ProgramRun received = run_command("env -C " + shell_quoted(dir.path().string()) + " " +
                                          shell_quoted(irsimreceive->string()) + " " +
                                          shell_quoted(config.string()) + " simsend.out");
  ASSERT_EQ(received.status, 0) << received.output;

  // Each decoded line is "CODE REPEAT KEY REMOTE".
  const std::vector<std::string> keys = listed(sent.output, 0);
  const std::vector<std::string> names = listed(received.output, 2);
  ASSERT_EQ(keys.size(), entries_of_model(model).size()) << sent.output;
  ASSERT_EQ(names.size(), keys.size()) << received.output;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const CatalogueEntry* entry = nullptr;
    for (const CatalogueEntry* candidate : entries_of_model(model))
      if (candidate->key == keys[i]) entry = candidate;
    ASSERT_NE(entry, nullptr) << keys[i];
    const CatalogueEntry* expected = lircd_match(model, entry->sent);
    ASSERT_NE(expected, nullptr) << keys[i];
    EXPECT_EQ(names[i], expected->key) << keys[i] << " was sent";
  }
}

INSTANTIATE_TEST_SUITE_P(Models, LircdExport, ::testing::Values(1, 2));

TEST(ExportReaders, IrCtlParsesEveryFileWithoutAWarning) {
  const auto ir_ctl = find_program("ir-ctl");
  if (!ir_ctl) GTEST_SKIP() << "v4l-utils' ir-ctl is not installed (scripts/deps)";

  // ir-ctl reads the files it is to send while it reads its options, before it opens the
  // device, and warns about every line it cannot take; with no device here, a file that it
  // reads cleanly ends in "cannot open" alone.
  TempDir dir;
  const std::filesystem::path no_device = dir.path() / "no-lirc-device";
  auto send_files = [&](const std::vector<std::filesystem::path>& files) {
    std::string command =
        shell_quoted(ir_ctl->string()) + " --device=" + shell_quoted(no_device.string());
    for (const auto& file : files) command += " --send=" + shell_quoted(file.string());
    return run_command(command);
  };
  for (int model : {1, 2}) {
    SCOPED_TRACE("model " + std::to_string(model));
    const std::filesystem::path keys = dir.path() / ("model" + std::to_string(model));
    export_to("ir-ctl", model, keys);
    std::vector<std::filesystem::path> files;
    for (const CatalogueEntry* entry : entries_of_model(model)) {
      files.push_back(keys / (std::string(entry->key) + ".txt"));
    }
    const ProgramRun run = send_files(files);
    EXPECT_EQ(run.output, no_device.string() + ": cannot open: No such file or directory\n");
  }

  // The same check refuses a file that ir-ctl cannot read cleanly.
  const std::filesystem::path broken = dir.path() / "broken.txt";
  write_bytes(broken, "carrier 38000\npulse 4500\nspace 45o0\npulse 560\n");
  const ProgramRun refused = send_files({broken});
  EXPECT_THAT(refused.output, HasSubstr("warning: " + broken.string() + ":3"));
}

}  // namespace
}  // namespace tvremote
