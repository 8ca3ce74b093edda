#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/device.hpp"
#include "runtime/state_version.hpp"

namespace tvremote {

// The machine as the app sees it. Vibrations are counted (the web page vibrates the phone that
// shows it); quitting is a request that the engine honours at the end of the frame. The
// counters may be read from any thread; the Device calls are main-thread only.
class RuntimeDevice final : public Device {
 public:
  explicit RuntimeDevice(StateVersion& version) : version_(version) {}

  void vibrate() override;
  void quit() override;
  // Measured on every call: some interface other than loopback is up and has a route, unless
  // a probe of the caller's answers instead (a test that needs a connection, or none).
  bool internet_reachable() override;
  void set_reachability_probe(std::function<bool()> probe) { probe_ = std::move(probe); }
  std::string platform_name() override { return "Linux"; }

  std::uint64_t vibration_count() const { return vibrations_.load(); }
  bool quit_requested() const { return quit_requested_.load(); }

 private:
  StateVersion& version_;
  std::atomic<std::uint64_t> vibrations_{0};
  std::atomic<bool> quit_requested_{false};
  std::function<bool()> probe_;
};

}  // namespace tvremote
