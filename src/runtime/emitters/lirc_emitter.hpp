#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/log.hpp"
#include "runtime/emitters/ir_emitter.hpp"
#include "runtime/emitters/lirc_system_calls.hpp"

namespace tvremote {

// The Linux kernel's IR transmitter char device (/dev/lircN) in pulse mode. The device is
// opened at the first send and kept open; after a failure it is opened afresh at the next
// send, so a transmitter that was unplugged and plugged in again works again.
class LircEmitter : public IrEmitter {
 public:
  LircEmitter(std::filesystem::path device, Log& log,
              LircSystemCalls& calls = LircSystemCalls::kernel());
  ~LircEmitter() override;
  LircEmitter(const LircEmitter&) = delete;
  LircEmitter& operator=(const LircEmitter&) = delete;

  // Sets the carrier where the device can (else sends at its fixed carrier, logged once), then
  // writes the whole pattern with one write(), which returns once the signal has gone out: a
  // send holds its caller for the signal's air time.
  Expected<bool> send(const IrSignal& signal) override;
  std::string description() const override;

 private:
  Expected<bool> open_device();
  Expected<bool> set_carrier(std::uint32_t carrier_hz);
  void close_device();
  // Logs why the device failed and returns it; the device is opened afresh at the next send.
  Error fail(const std::string& what, int error_number);
  // Logs `reason` and returns it.
  Error refuse(const std::string& reason);

  std::filesystem::path device_;
  Log& log_;
  LircSystemCalls& calls_;
  int fd_ = -1;
  std::uint32_t features_ = 0;
  std::uint32_t carrier_hz_ = 0;  // the one set on the device; 0 when none is
  bool fixed_carrier_logged_ = false;
};

// The first /dev/lircN (lowest N) in `dir` whose features say it can send pulses; none when
// there is no such device.
std::optional<std::filesystem::path> first_lirc_transmitter(
    const std::filesystem::path& dir = "/dev", LircSystemCalls& calls = LircSystemCalls::kernel());

// Whether `device` opens now and its features say it can send pulses.
bool is_lirc_transmitter(const std::filesystem::path& device,
                         LircSystemCalls& calls = LircSystemCalls::kernel());

}  // namespace tvremote
