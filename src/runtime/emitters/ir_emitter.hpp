#pragma once

#include <string>

#include "platform/expected.hpp"
#include "platform/ir_signal.hpp"

namespace tvremote {

// Where the IR plugin's signals go: a transmitter device, a capture file, … Main thread only.
class IrEmitter {
 public:
  virtual ~IrEmitter() = default;
  // Sends the once sequence, then the repeat sequence once. True only when the emitter took
  // the whole signal; otherwise the Error says why (the emitter logs it too), and nothing is
  // retried.
  virtual Expected<bool> send(const IrSignal& signal) = 0;
  // What the emitter is, for logs: "lirc /dev/lirc0", "capture /tmp/ir.txt".
  virtual std::string description() const = 0;
};

}  // namespace tvremote
