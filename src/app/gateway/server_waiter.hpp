#pragma once

#include "runtime/engine/main_waiter.hpp"
#include "runtime/engine/runtime_engine.hpp"
#include "web/server/web_server.hpp"

namespace tvremote {

// The main thread's waits serve the web page: a click is read, handled between two frames,
// answered and sent to every page on this one thread, with no hand-off to another. The server
// must have been started run by its caller, and outlive the waiter's use.
class ServerWaiter final : public MainWaiter {
 public:
  explicit ServerWaiter(WebServer& server) : server_(server) {}

  void wait(Deadline deadline) override { server_.run_one_until(deadline); }
  void run_ready() override { server_.run_ready(); }
  void wake() override { server_.interrupt(); }

 private:
  WebServer& server_;
};

// The engine waits through `waiter` for as long as this lives: however the scope ends, a throw
// included, the engine lets go of the waiter before the waiter goes.
class MainWaiterInUse {
 public:
  MainWaiterInUse(RuntimeEngine& engine, MainWaiter& waiter) : engine_(engine) {
    engine_.set_main_waiter(&waiter);
  }
  ~MainWaiterInUse() { engine_.set_main_waiter(nullptr); }
  MainWaiterInUse(const MainWaiterInUse&) = delete;
  MainWaiterInUse& operator=(const MainWaiterInUse&) = delete;

 private:
  RuntimeEngine& engine_;
};

}  // namespace tvremote
