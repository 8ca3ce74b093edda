#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/signal_monitor.hpp"
#include "platform/log.hpp"
#include "runtime/emitters/ir_emitter.hpp"

namespace tvremote {

// An emitter that tells the monitor of every signal it passes on, with the inner emitter's
// reason when that did not take it. When `make_inner` makes no emitter, every send fails and is
// monitored all the same, so that a run without a transmitter shows what each key would have
// sent.
class MonitoredEmitter final : public IrEmitter {
 public:
  using InnerFactory = std::function<std::unique_ptr<IrEmitter>(Log& log)>;
  // Null when there is no `make_inner` at all.
  static std::unique_ptr<IrEmitter> wrap(const InnerFactory& make_inner, Log& log,
                                         SignalMonitor& monitor);

  Expected<bool> send(const IrSignal& signal) override;
  std::string description() const override {
    return inner_ ? inner_->description() : "none (every send fails)";
  }

 private:
  MonitoredEmitter(std::unique_ptr<IrEmitter> inner, Log& log, SignalMonitor& monitor);

  std::unique_ptr<IrEmitter> inner_;  // none: no emitter was found or asked for
  Log& log_;
  SignalMonitor& monitor_;
};

}  // namespace tvremote
