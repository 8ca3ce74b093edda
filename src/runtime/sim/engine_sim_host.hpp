#pragma once

#include "runtime/engine/runtime_engine.hpp"
#include "runtime/sim/sim_host.hpp"

namespace tvremote {

// The simulated networks' way to a RuntimeEngine. It is made before the engine (which is
// handed the networks) and attached to it once the engine exists; detached, it does nothing,
// so ads that leave the screen while the engine ends tell no one.
class EngineSimHost final : public SimHost {
 public:
  // `log` (may be null: no log lines) must outlive the attachment.
  void attach(RuntimeEngine* engine, Log* log = nullptr) {
    engine_ = engine;
    log_ = log;
  }

  double now() const override;
  void after(double seconds, std::function<void()> task) override;
  void post(std::function<void()> task, ObjectId owner) override;
  void screen_changed() override;
  bool logs_debug() const override;
  void debug(std::string_view line) override;
  ScreenLayers* screen_layers() override;

 private:
  RuntimeEngine* engine_ = nullptr;
  Log* log_ = nullptr;
};

}  // namespace tvremote
