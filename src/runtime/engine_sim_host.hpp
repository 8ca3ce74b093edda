#pragma once

#include "runtime/runtime_engine.hpp"
#include "runtime/sim_host.hpp"

namespace tvremote {

// The simulated services' way to a RuntimeEngine. It is made before the engine (which is
// handed the services) and attached to it once the engine exists; detached, it does nothing,
// so what the services do while the engine ends tells no one.
class EngineSimHost final : public SimHost {
 public:
  void attach(RuntimeEngine* engine) { engine_ = engine; }

  void after(double seconds, std::function<void()> task) override;
  void post(std::function<void()> task, ObjectId owner) override;
  void screen_changed() override;

 private:
  RuntimeEngine* engine_ = nullptr;
};

}  // namespace tvremote
