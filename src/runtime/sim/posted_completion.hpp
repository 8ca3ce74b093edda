#pragma once

#include <utility>

#include "platform/routine.hpp"
#include "runtime/sim/sim_host.hpp"

namespace tvremote {

// Completes `pending` with `value` in a posted task, as the answer of a service's own thread
// reaches the main thread: never inside the call that asked.
template <class T>
void complete_posted(SimHost& host, Pending<T> pending, T value) {
  host.post([pending, value = std::move(value)]() mutable { pending.complete(std::move(value)); },
            kNoObject);
}

}  // namespace tvremote
