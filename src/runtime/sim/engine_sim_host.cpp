/*
 * Passes the simulated networks' requests on to the attached engine. Without one the time is 0,
 * tasks are dropped and not kept for a later attach, and the queries answer false or null.
 */
#include "runtime/sim/engine_sim_host.hpp"

#include <utility>

namespace tvremote {

double EngineSimHost::now() const {
  return engine_ != nullptr ? engine_->time() : 0.0;
}

void EngineSimHost::after(double seconds, std::function<void()> task) {
  // No owner goes along, so a task must check for itself that what it uses still lives.
  if (engine_ != nullptr) engine_->call_later_unowned(static_cast<float>(seconds), std::move(task));
}

void EngineSimHost::post(std::function<void()> task, ObjectId owner) {
  if (engine_ != nullptr) engine_->post(std::move(task), owner);
}

void EngineSimHost::screen_changed() {
  if (engine_ != nullptr) engine_->state_version().bump();
}

bool EngineSimHost::logs_debug() const {
  return engine_ != nullptr && log_ != nullptr && log_->debug_enabled();
}

void EngineSimHost::debug(std::string_view line) {
  if (logs_debug()) log_->debug(line);
}

ScreenLayers* EngineSimHost::screen_layers() {
  return engine_ != nullptr ? &engine_->screen_layers() : nullptr;
}

}  // namespace tvremote
