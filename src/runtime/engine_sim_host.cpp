/*
 * Passes the services' tasks and screen changes to the attached engine; with none attached, a task
 * is dropped without running.
 */
#include "runtime/engine_sim_host.hpp"

#include <utility>

namespace tvremote {

void EngineSimHost::after(double seconds, std::function<void()> task) {
  // Narrowing to float shifts the delay slightly: 2.17 becomes about 2.1700000763.
  if (engine_ != nullptr) engine_->call_later_unowned(static_cast<float>(seconds), std::move(task));
}

void EngineSimHost::post(std::function<void()> task, ObjectId owner) {
  if (engine_ != nullptr) engine_->post(std::move(task), owner);
}

void EngineSimHost::screen_changed() {
  if (engine_ != nullptr) engine_->state_version().bump();
}

}  // namespace tvremote
