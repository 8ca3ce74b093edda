#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/signal_monitor.hpp"
#include "platform/log.hpp"
#include "runtime/emitters/ir_emitter.hpp"

namespace tvremote {

// An emitter that tells the monitor of every signal it passes on, with the inner emitter's
// reason when that did not take it.
class MonitoredEmitter final : public IrEmitter {
 public:
  using InnerFactory = std::function<std::unique_ptr<IrEmitter>(Log& log)>;
  // Null when `make_inner` makes no emitter: a run without one has nothing to monitor.
  static std::unique_ptr<IrEmitter> wrap(const InnerFactory& make_inner, Log& log,
                                         SignalMonitor& monitor);

  Expected<bool> send(const IrSignal& signal) override;
  std::string description() const override { return inner_->description(); }

 private:
  MonitoredEmitter(std::unique_ptr<IrEmitter> inner, SignalMonitor& monitor);

  std::unique_ptr<IrEmitter> inner_;
  SignalMonitor& monitor_;
};

}  // namespace tvremote
