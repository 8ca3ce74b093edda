#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/device.hpp"
#include "runtime/engine/overlay_list.hpp"
#include "runtime/engine/state_version.hpp"

namespace tvremote {

// The machine as the app sees it. Vibrations are counted (the web page vibrates the phone that
// shows it); quitting is a request that the engine honours at the end of the frame; a URL to
// open waits as an overlay ("kind": "open_url", "url") until a page has opened it and closes
// it. The counters may be read from any thread; everything else is main-thread only.
class RuntimeDevice final : public Device {
 public:
  explicit RuntimeDevice(StateVersion& version)
      : version_(version), url_requests_("url", [this] { version_.bump(); }) {}

  void vibrate() override;
  void quit() override;
  // Measured on every call: some interface other than loopback is up and has a route, unless
  // a probe of the caller's answers instead (a test that needs a connection, or none).
  bool internet_reachable() override;
  std::string platform_name() override { return "Linux"; }
  void open_url(const std::string& url) override;

  // Tests: where internet_reachable() asks from now on; null: the machine's interfaces.
  void set_reachability_probe(std::function<bool()> probe) {
    reachability_probe_ = std::move(probe);
  }
  // The URLs waiting for a page to open them.
  OverlayList& url_requests() { return url_requests_; }

  std::uint64_t vibration_count() const { return vibrations_.load(); }
  bool quit_requested() const { return quit_requested_.load(); }

 private:
  StateVersion& version_;
  std::atomic<std::uint64_t> vibrations_{0};
  std::atomic<bool> quit_requested_{false};
  std::function<bool()> reachability_probe_;
  OverlayList url_requests_;
};

}  // namespace tvremote
