/*
 * Owns the coroutine frames of running routines, keyed by id. start() and resume() both go through
 * step(), which runs a routine to its next suspension and destroys it once it is done. An ended
 * routine has no entry, so a late resume() finds nothing.
 */
#include "runtime/engine/routine_table.hpp"

#include <vector>

namespace tvremote {

void RoutineTable::start(RoutineScheduler& scheduler, ObjectId owner, Routine routine) {
  Routine::Handle handle = routine.release();
  if (!handle) return;
  const std::uint64_t id = next_id_++;
  handle.promise().scheduler = &scheduler;
  handle.promise().id = id;
  // Entered before the first step, so owner_of() knows the routine while it runs and step() can
  // erase it if it finishes at once.
  running_.emplace(id, Entry{owner, handle});
  step(id, handle);
}

void RoutineTable::resume(std::uint64_t id) {
  auto found = running_.find(id);
  if (found == running_.end()) return;
  step(id, found->second.handle);
}

std::optional<ObjectId> RoutineTable::owner_of(std::uint64_t id) const {
  auto found = running_.find(id);
  if (found == running_.end()) return std::nullopt;
  return found->second.owner;
}

void RoutineTable::end_owned_by(const std::unordered_set<ObjectId>& owners) {
  std::vector<Routine::Handle> ending;
  for (auto it = running_.begin(); it != running_.end();) {
    if (owners.contains(it->second.owner)) {
      ending.push_back(it->second.handle);
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
  // Out of the table first: a routine's locals may start routines as they are destroyed.
  for (Routine::Handle handle : ending) handle.destroy();
}

void RoutineTable::end_all() {
  // Looks at the table afresh each round, because destroying a routine may start others; those are
  // ended too, whereas end_owned_by() leaves them running.
  while (!running_.empty()) {
    auto first = running_.begin();
    Routine::Handle handle = first->second.handle;
    running_.erase(first);
    handle.destroy();
  }
}

void RoutineTable::step(std::uint64_t id, Routine::Handle handle) {
  handle.resume();
  if (!handle.done()) return;
  // The routine may have started others while it ran, so the table is searched again.
  running_.erase(id);
  // The exception lives in the promise, which destroy() frees with the frame, so it is copied out
  // first.
  std::exception_ptr error = handle.promise().exception;
  handle.destroy();
  if (error) failures_.report("a routine", "", error);
}

}  // namespace tvremote
