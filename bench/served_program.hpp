#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tvremote {

// Which program serves: tvremote, or the yardstick beside it (bench/baseline_server.c).
enum class Server { App, Baseline };

// When the simulated networks answer an ad's load: after their configured latency, as a user
// meets them, or at once, which shows what the server costs without those later wake-ups.
enum class AdLoads { Simulated, AtOnce };

// The tvremote program on a free loopback port, in a data directory of its own, its address and
// token read from what it prints. No interstitial ever fills, so every tap takes the whole
// fall-through of the three networks and no ad covers the keys between taps. Ended with
// SIGTERM when this goes. Each has a folder of its own, so many may run side by side. The baseline
// server starts the same way, with only its capture file.
class ServedProgram {
 public:
  explicit ServedProgram(const std::vector<std::string>& extra_args = {},
                         Server server = Server::App, AdLoads loads = AdLoads::Simulated);
  ~ServedProgram();
  ServedProgram(const ServedProgram&) = delete;
  ServedProgram& operator=(const ServedProgram&) = delete;

  pid_t pid() const { return pid_; }
  std::uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }
  // The folder of its capture file (ir.txt and its parts) and its data directory.
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path data_dir() const { return dir_ / "data"; }

 private:
  void write_config(AdLoads loads) const;
  void read_start_line();

  std::filesystem::path dir_;
  pid_t pid_ = 0;
  int output_ = -1;
  std::uint16_t port_ = 0;
  std::string token_;
};

}  // namespace tvremote
