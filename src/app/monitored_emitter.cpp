#include "app/monitored_emitter.hpp"

#include <chrono>
#include <utility>

namespace tvremote {

std::unique_ptr<IrEmitter> MonitoredEmitter::wrap(const InnerFactory& make_inner, Log& log,
                                                  SignalMonitor& monitor) {
  if (!make_inner) return nullptr;
  std::unique_ptr<IrEmitter> inner = make_inner(log);
  if (!inner) return nullptr;
  return std::unique_ptr<IrEmitter>(new MonitoredEmitter(std::move(inner), monitor));
}

MonitoredEmitter::MonitoredEmitter(std::unique_ptr<IrEmitter> inner, SignalMonitor& monitor)
    : inner_(std::move(inner)), monitor_(monitor) {}

Expected<bool> MonitoredEmitter::send(const IrSignal& signal) {
  Expected<bool> sent = inner_->send(signal);
  SignalRecord record;
  record.time = std::chrono::system_clock::now();
  record.signal = signal;
  record.sent = sent.ok();
  if (!sent) record.failure = sent.error();
  monitor_.record(std::move(record));
  return sent;
}

}  // namespace tvremote
