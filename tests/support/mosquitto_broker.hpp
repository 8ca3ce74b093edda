#pragma once

// Debian's mosquitto broker, run by a test on a free loopback port with a configuration made
// for it, plus the broker's own clients to check what the app publishes. The broker is
// accepting connections once start() returns, and is always stopped.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.hpp"

namespace tvremote::testing_support {

// The broker and its clients, when all are installed.
struct MosquittoPrograms {
  std::filesystem::path broker, pub, sub, passwd;
};

inline std::optional<MosquittoPrograms> find_mosquitto() {
  const auto broker = find_program("mosquitto");
  const auto pub = find_program("mosquitto_pub");
  const auto sub = find_program("mosquitto_sub");
  const auto passwd = find_program("mosquitto_passwd");
  if (!broker || !pub || !sub || !passwd) return std::nullopt;
  return MosquittoPrograms{*broker, *pub, *sub, *passwd};
}

inline const char* const kNoMosquitto =
    "Debian's mosquitto and mosquitto-clients are not installed (scripts/deps --test)";

// A port that nobody listens on now.
inline std::uint16_t free_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

inline bool accepts_connections(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// Starts `args` with its standard output or error (-1: kept) going to `out_file`, appended; the
// process is killed with this one, so a test that crashes leaves no broker behind.
inline pid_t spawn_tied(std::vector<std::string> args, const std::filesystem::path& out_file,
                        int out_fd) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("cannot start " + args[0]);
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) ::dup2(fd, out_fd);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

struct BrokerTls {
  std::filesystem::path ca_file, cert_file, key_file;
};

// A CA of the test's own and a certificate it signed for localhost, made in `dir`.
inline BrokerTls make_test_certificates(const std::filesystem::path& dir) {
  std::ofstream(dir / "san.ext") << "subjectAltName=DNS:localhost\n";
  const std::string d = shell_quoted(dir.string()) + "/";
  const ProgramRun made = run_command(
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
      "-subj /CN=tvremote-test-ca -keyout " +
      d + "ca.key -out " + d +
      "ca.crt && "
      "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=localhost "
      "-keyout " +
      d + "server.key -out " + d +
      "server.csr && "
      "openssl x509 -req -days 1 -in " +
      d + "server.csr -CA " + d + "ca.crt -CAkey " + d + "ca.key -CAcreateserial -extfile " + d +
      "san.ext -out " + d + "server.crt");
  if (made.status != 0) throw std::runtime_error("openssl made no certificates: " + made.output);
  return BrokerTls{dir / "ca.crt", dir / "server.crt", dir / "server.key"};
}

// The broker's password file at `file` (mode 0600), letting in `user` with `password` alone.
inline void make_broker_passwords(const MosquittoPrograms& programs,
                                  const std::filesystem::path& file, const std::string& user,
                                  const std::string& password) {
  const ProgramRun made = run_program(programs.passwd, {"-c", "-b", file.string(), user, password});
  if (made.status != 0) throw std::runtime_error("mosquitto_passwd failed: " + made.output);
  std::filesystem::permissions(
      file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

class MosquittoBroker {
 public:
  // `dir` holds the configuration and the log; it must outlive the broker.
  MosquittoBroker(MosquittoPrograms programs, std::filesystem::path dir,
                  std::optional<BrokerTls> tls = std::nullopt,
                  std::optional<std::filesystem::path> password_file = std::nullopt)
      : programs_(std::move(programs)), dir_(std::move(dir)), port_(free_loopback_port()) {
    write_config(tls, password_file);
    start();
  }
  ~MosquittoBroker() { stop(SIGTERM); }
  MosquittoBroker(const MosquittoBroker&) = delete;
  MosquittoBroker& operator=(const MosquittoBroker&) = delete;

  void write_config(const std::optional<BrokerTls>& tls,
                    const std::optional<std::filesystem::path>& password_file) const {
    std::ofstream config(dir_ / "mosquitto.conf");
    // Run as root, the broker would drop to a user of its own that cannot read the test's files.
    if (const passwd* user = ::getpwuid(::geteuid())) config << "user " << user->pw_name << "\n";
    config << "listener " << port_ << " 127.0.0.1\npersistence false\n"
           << "log_dest file " << (dir_ / "mosquitto.log").string() << "\n";
    if (tls) {
      config << "cafile " << tls->ca_file.string() << "\ncertfile " << tls->cert_file.string()
             << "\nkeyfile " << tls->key_file.string() << "\n";
    }
    if (password_file) {
      config << "allow_anonymous false\npassword_file " << password_file->string() << "\n";
    } else {
      config << "allow_anonymous true\n";
    }
  }

  std::uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string url(const std::string& scheme = "mqtt", const std::string& host = "127.0.0.1") const {
    return scheme + "://" + host + ":" + std::to_string(port_);
  }

  // Starts the broker on the same port and waits until it accepts connections.
  void start() {
    // Its few lines before the log opens (a warning when run as root) go beside the log.
    pid_ = spawn_tied({programs_.broker.string(), "-c", (dir_ / "mosquitto.conf").string()},
                      dir_ / "mosquitto.err", STDERR_FILENO);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!accepts_connections(port_)) {
      if (std::chrono::steady_clock::now() > give_up || ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        throw std::runtime_error("mosquitto did not start; see " +
                                 (dir_ / "mosquitto.log").string());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // SIGKILL: the broker goes as a crash takes it, with no goodbye to its clients.
  void stop(int signal_number = SIGKILL) {
    if (pid_ == 0) return;
    ::kill(pid_, signal_number);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  // mosquitto_sub's output (-v: "topic payload" lines) for `topics`, after `args`; ends after
  // `count` messages or `seconds` without one.
  ProgramRun sub(const std::vector<std::string>& topics, int count, int seconds,
                 std::vector<std::string> args = {}) const {
    args.insert(args.begin(), {"-p", std::to_string(port_), "-v", "-W", std::to_string(seconds)});
    if (count > 0) args.insert(args.end(), {"-C", std::to_string(count)});
    for (const std::string& topic : topics) args.insert(args.end(), {"-t", topic});
    return run_program(programs_.sub, args);
  }
  ProgramRun pub(const std::string& topic, const std::string& payload,
                 std::vector<std::string> args = {}) const {
    args.insert(args.begin(), {"-p", std::to_string(port_), "-q", "1", "-t", topic, "-m", payload});
    return run_program(programs_.pub, args);
  }
  // The file's bytes as they are, binary included.
  ProgramRun pub_file(const std::string& topic, const std::filesystem::path& payload) const {
    return run_program(programs_.pub, {"-p", std::to_string(port_), "-q", "1", "-t", topic, "-f",
                                       payload.string()});
  }

 private:
  friend class Subscriber;
  MosquittoPrograms programs_;
  std::filesystem::path dir_;
  std::uint16_t port_;
  pid_t pid_ = 0;
};

// mosquitto_sub left running: every message on its topics from the moment the constructor
// returns, as "topic payload" lines.
class Subscriber {
 public:
  Subscriber(const MosquittoBroker& broker, const std::filesystem::path& file,
             std::vector<std::string> topics)
      : file_(file) {
    std::vector<std::string> args{broker.programs_.sub.string(),
                                  "-p",
                                  std::to_string(broker.port()),
                                  "-v",
                                  "-q",
                                  "1",
                                  "-t",
                                  kReady};
    for (const std::string& topic : topics) args.insert(args.end(), {"-t", topic});
    std::filesystem::remove(file);
    pid_ = spawn_tied(std::move(args), file, STDOUT_FILENO);
    // Subscribed once a message of its own comes back.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (text().find(kReady) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up)
        throw std::runtime_error("mosquitto_sub did not subscribe");
      broker.pub(kReady, "1");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~Subscriber() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  Subscriber(const Subscriber&) = delete;
  Subscriber& operator=(const Subscriber&) = delete;

  // The lines of `topic` so far, payloads only.
  std::vector<std::string> payloads(const std::string& topic) const {
    std::vector<std::string> found;
    std::istringstream lines(text());
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(topic + " ", 0) == 0) found.push_back(line.substr(topic.size() + 1));
    }
    return found;
  }
  // Waits until `topic` has had `count` messages or 10 s have passed; returns them.
  std::vector<std::string> wait_for(const std::string& topic, std::size_t count) const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (payloads(topic).size() < count && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return payloads(topic);
  }

 private:
  static constexpr const char* kReady = "test/subscriber-ready";
  std::string text() const {
    std::ifstream in(file_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path file_;
  pid_t pid_ = 0;
};

}  // namespace tvremote::testing_support
