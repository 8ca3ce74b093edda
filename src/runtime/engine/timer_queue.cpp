/*
 * Holds calls in a multimap keyed by due time and hands them out for the caller to run.
 */
#include "runtime/engine/timer_queue.hpp"

#include <utility>

namespace tvremote {

void TimerQueue::schedule(double due, ObjectId owner, std::function<void()> call) {
  // A multimap inserts after equal keys, which keeps scheduling order among equal times.
  calls_.emplace(due, TimedCall{due, owner, std::move(call)});
}

// The limit is inclusive: at 2.17 it is 2.170001, which takes in a call due at 2.1700000763. Calls
// leave the queue before they run, so they can schedule or drop others freely.
std::vector<TimedCall> TimerQueue::take_due(double now) {
  std::vector<TimedCall> due;
  auto end = calls_.upper_bound(now + kTolerance);
  for (auto it = calls_.begin(); it != end; ++it) {
    due.push_back(std::move(it->second));
  }
  calls_.erase(calls_.begin(), end);
  return due;
}

void TimerQueue::drop_owned_by(const std::unordered_set<ObjectId>& owners) {
  std::erase_if(calls_, [&](const auto& entry) { return owners.contains(entry.second.owner); });
}

std::optional<double> TimerQueue::next_due() const {
  if (calls_.empty()) return std::nullopt;
  return calls_.begin()->first;
}

// Uses the same limit as take_due(), so true means that it would return at least one call.
bool TimerQueue::due_at(double now) const {
  return !calls_.empty() && calls_.begin()->first <= now + kTolerance;
}

}  // namespace tvremote
