#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/routine.hpp"
#include "platform/scene_object.hpp"
#include "runtime/engine/failure_log.hpp"

namespace tvremote {

// The routines that are running, each owned by a scene object. A routine that finishes is
// destroyed at once; one that throws is destroyed and its exception logged. Main thread only.
class RoutineTable {
 public:
  explicit RoutineTable(FailureLog& failures) : failures_(failures) {}
  ~RoutineTable() { end_all(); }
  RoutineTable(const RoutineTable&) = delete;
  RoutineTable& operator=(const RoutineTable&) = delete;

  // Gives the routine the next id and `scheduler`, then runs it up to its first co_await.
  void start(RoutineScheduler& scheduler, ObjectId owner, Routine routine);
  // Continues a suspended routine; nothing happens when it has ended.
  void resume(std::uint64_t id);
  std::optional<ObjectId> owner_of(std::uint64_t id) const;
  // Destroys the routines of these objects without running them further.
  void end_owned_by(const std::unordered_set<ObjectId>& owners);
  void end_all();

 private:
  struct Entry {
    ObjectId owner = kNoObject;
    Routine::Handle handle;
  };
  void step(std::uint64_t id, Routine::Handle handle);

  FailureLog& failures_;
  std::unordered_map<std::uint64_t, Entry> running_;
  std::uint64_t next_id_ = 1;
};

}  // namespace tvremote
