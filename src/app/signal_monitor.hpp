#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/signal_record_json.hpp"
#include "platform/ir_signal.hpp"
#include "web/snapshot.hpp"

namespace tvremote {

// One signal that went to the emitter, and what the emitter made of it; or one that the IR
// receiver heard (the TV's own remote).
struct SignalRecord {
  std::uint64_t seq = 0;  // 1 for the run's first signal, then one more each
  std::chrono::system_clock::time_point time;
  IrSignal signal;
  bool sent = false;
  std::string failure;  // the emitter's reason when it did not take the signal
  bool received = false;
};

// The latest signals that went to the emitter, for the page's IR monitor. Written on the main
// thread (where the emitter runs), read from any thread.
class SignalMonitor {
 public:
  // Called on the main thread after each new record, outside the monitor's lock.
  void set_on_record(std::function<void(const SignalRecord&)> on_record);

  void record(SignalRecord record);
  // The kept records numbered above `since`, oldest first.
  std::vector<SignalRecord> since(std::uint64_t since) const;
  std::uint64_t last_seq() const;
  // The kept records as the page's monitor reads them.
  SignalLog events() const;

 private:
  mutable std::mutex mutex_;
  SignalRecordWriter writer_;
  std::deque<SignalRecord> records_;
  SignalLog events_;
  std::uint64_t last_seq_ = 0;
  std::function<void(const SignalRecord&)> on_record_;
};

}  // namespace tvremote
