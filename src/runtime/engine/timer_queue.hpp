#pragma once

#include <functional>
#include <map>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/scene_object.hpp"

namespace tvremote {

struct TimedCall {
  double due = 0;
  ObjectId owner = kNoObject;
  std::function<void()> call;
};

// Calls waiting for a time, in due order; calls due at the same time keep their scheduling
// order. Main thread only.
class TimerQueue {
 public:
  // Delays arrive as floats (2.17f is 2.1700000763 s); a call counts as due this close to its
  // time, so a wait of 2.17f is due at 2.17 s. Far below a frame, so nothing runs visibly early.
  static constexpr double kTolerance = 1e-6;

  void schedule(double due, ObjectId owner, std::function<void()> call);
  // Removes and returns the calls due at `now`, in the order they must run.
  std::vector<TimedCall> take_due(double now);
  void drop_owned_by(const std::unordered_set<ObjectId>& owners);
  std::optional<double> next_due() const;
  bool due_at(double now) const;

 private:
  std::multimap<double, TimedCall> calls_;
};

}  // namespace tvremote
