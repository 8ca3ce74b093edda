#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/server_thread.hpp"

namespace tvremote::testing_support {

// How long a test waits on its local server before giving up.
inline constexpr std::chrono::seconds kLocalServerWatchdog{10};

// A real HTTP server on a free loopback port, serving on its own thread. It accepts requests
// once the constructor returns and has stopped once the destructor returns.
class LocalServer {
 public:
  explicit LocalServer(
      const std::function<void(httplib::Server&)>& routes,
      std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>(),
      std::string scheme = "http")
      : server_(std::move(server)), scheme_(std::move(scheme)) {
    routes(*server_);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the local HTTP server cannot bind to 127.0.0.1");
    listener_.emplace(*server_);
  }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;
  std::string url(const std::string& path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
  }
  int port() const { return port_; }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  int port_ = 0;
  // Runs the accept loop; the server is ready once it exists, and stopped once it is gone.
  std::optional<ServerThread> listener_;
};

// Holds requests inside the server until the test lets them go (at the latest after the
// watchdog, so a forgotten gate cannot hang the suite).
class Gate {
 public:
  void hold() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, kLocalServerWatchdog, [this] { return open_; });
  }
  // False when no request reached the gate in time.
  bool wait_until_entered() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kLocalServerWatchdog, [this] { return entered_; });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool open_ = false;
};

}  // namespace tvremote::testing_support
