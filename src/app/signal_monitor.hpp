#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ir_signal.hpp"
#include "platform/log.hpp"
#include "runtime/emitters/ir_emitter.hpp"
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

// What a record's text says that follows from its signal alone (and whether it was heard),
// as members of the record's JSON object: the keys, decode, carrier and duration; then the
// model to use and the durations, with the object's closing brace.
struct SignalText {
  std::string what;
  std::string rest;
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
  // Under the lock: the text of the record's signal, made once for a signal sent again.
  const SignalText& text_of(const SignalRecord& record);

  struct KnownSignal {
    IrSignal signal;
    bool received;
    SignalText text;
  };
  // The texts of the latest different signals, the latest first: a few keys, pressed over and
  // over, are most of what a monitor sees.
  static constexpr std::size_t kRecentTexts = 8;

  mutable std::mutex mutex_;
  std::vector<KnownSignal> recent_texts_;
  std::deque<SignalRecord> records_;
  SignalLog events_;
  std::uint64_t last_seq_ = 0;
  std::function<void(const SignalRecord&)> on_record_;
};

// An emitter that tells the monitor of every signal it passes on: the inner emitter is made
// with a log that also keeps its last error line, which is the reason of a failed send.
class MonitoredEmitter final : public IrEmitter {
 public:
  using InnerFactory = std::function<std::unique_ptr<IrEmitter>(Log& log)>;
  // Null when `make_inner` makes no emitter: a run without one has nothing to monitor.
  static std::unique_ptr<IrEmitter> wrap(const InnerFactory& make_inner, Log& log,
                                         SignalMonitor& monitor);

  bool send(const IrSignal& signal) override;
  std::string description() const override { return inner_->description(); }

 private:
  class ReasonLog final : public Log {
   public:
    explicit ReasonLog(Log& log) : log_(log) {}
    void info(std::string_view line) override { log_.info(line); }
    void error(std::string_view line) override;
    std::string take_last_error();

   private:
    Log& log_;
    std::mutex mutex_;
    std::string last_error_;
  };

  MonitoredEmitter(std::unique_ptr<ReasonLog> log, SignalMonitor& monitor);

  std::unique_ptr<ReasonLog> log_;
  std::unique_ptr<IrEmitter> inner_;
  SignalMonitor& monitor_;
};

// A record as the page shows it, as JSON text: time, the catalogue keys that send exactly this
// signal (for a received one, those that carry its frame), what it decodes to, its duration,
// the outcome, and the durations for its waveform. A received signal whose frame only one
// model's entries carry names that model as "use_model".
std::string signal_record_json(const SignalRecord& record);

}  // namespace tvremote
