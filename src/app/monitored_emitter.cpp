/*
 * Passes a signal to the wrapped emitter and leaves one record of the attempt with the signal
 * monitor, sent or failed, before the caller gets the result.
 */
#include "app/monitored_emitter.hpp"

#include <chrono>
#include <utility>

namespace tvremote {

std::unique_ptr<IrEmitter> MonitoredEmitter::wrap(const InnerFactory& make_inner, Log& log,
                                                  SignalMonitor& monitor) {
  if (!make_inner) return nullptr;
  return std::unique_ptr<IrEmitter>(new MonitoredEmitter(make_inner(log), log, monitor));
}

MonitoredEmitter::MonitoredEmitter(std::unique_ptr<IrEmitter> inner, Log& log,
                                   SignalMonitor& monitor)
    : inner_(std::move(inner)), log_(log), monitor_(monitor) {}

Expected<bool> MonitoredEmitter::send(const IrSignal& signal) {
  static constexpr const char* kNoEmitter =
      "IR emitter: there is none (--ir none, or no transmitter was found)";
  if (!inner_) log_.error(kNoEmitter);
  // Without an inner emitter the same text goes to the log, the caller and the record, so the
  // monitor still shows the signal and why it failed.
  Expected<bool> sent = inner_ ? inner_->send(signal) : Expected<bool>(Error{kNoEmitter});
  SignalRecord record;
  record.time = std::chrono::system_clock::now();
  record.signal = signal;
  record.sent = sent.ok();
  if (!sent) record.failure = sent.error();
  monitor_.record(std::move(record));
  return sent;
}

}  // namespace tvremote
