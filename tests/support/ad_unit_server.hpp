#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "support/local_http_server.hpp"

namespace tvremote::testing_support {

// A local web server with one ad unit file, /units.json, whose answer a test sets; it counts
// the requests. Requests can be held at a gate until the test lets them go.
class AdUnitServer {
 public:
  AdUnitServer() = default;
  ~AdUnitServer() { gate_.open(); }
  AdUnitServer(const AdUnitServer&) = delete;
  AdUnitServer& operator=(const AdUnitServer&) = delete;

  void answer(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }
  // Requests wait until the gate opens.
  void hold_requests() { holding_ = true; }
  Gate& gate() { return gate_; }

  std::string url() const { return server_.url("/units.json"); }
  int requests() const { return requests_; }

 private:
  std::mutex mutex_;
  int status_ = 200;
  std::string body_ = "{}";
  std::atomic<bool> holding_{false};
  std::atomic<int> requests_{0};
  Gate gate_;
  // Last: it serves from its own thread as soon as it exists, and stops first.
  LocalServer server_{[this](httplib::Server& server) {
    server.Get("/units.json", [this](const httplib::Request&, httplib::Response& response) {
      ++requests_;
      if (holding_) gate_.hold();
      std::lock_guard lock(mutex_);
      response.status = status_;
      response.set_content(body_, "application/json");
    });
  }};
};

}  // namespace tvremote::testing_support
