#pragma once

#include <string>

#include "platform/ir_signal.hpp"

namespace tvremote {

// Where the IR plugin's signals go: a transmitter device, a capture file, … Main thread only.
class IrEmitter {
 public:
  virtual ~IrEmitter() = default;
  // Sends the once sequence, then the repeat sequence once. True only when the emitter took
  // the whole signal; otherwise the reason is logged and nothing is retried.
  virtual bool send(const IrSignal& signal) = 0;
  // What the emitter is, for logs: "lirc /dev/lirc0", "capture /tmp/ir.txt".
  virtual std::string description() const = 0;
};

}  // namespace tvremote
