#pragma once

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <string>

#include "platform/log.hpp"
#include "runtime/ir_emitter.hpp"
#include "runtime/pulse_pattern.hpp"

namespace tvremote {

// The gap written between two signals of one capture, as `ir-ctl` leaves between files.
inline constexpr std::uint32_t kCaptureGapMicroseconds = 125'000;

// Appends each signal as text that `ir-ctl --send=FILE` reads, so that a capture can be
// replayed on real hardware:
//   # sent 2024-05-01T12:00:00.250Z
//   carrier 38000
//   pulse 4495
//   space 4495
//   …
//   pulse 560
// A signal after the first starts with a gap (`space`), since ir-ctl joins two pulses that
// follow each other into one.
class CaptureEmitter : public IrEmitter {
 public:
  // Appends to `file`, created when missing; each signal is one write.
  CaptureEmitter(std::filesystem::path file, Log& log);
  // Writes to `stream` and flushes after each signal; the stream must outlive the emitter.
  CaptureEmitter(std::ostream& stream, Log& log);

  bool send(const IrSignal& signal) override;
  std::string description() const override;

 private:
  bool append_to_file(const PulsePattern& pattern);
  bool write_to_stream(const PulsePattern& pattern);

  std::filesystem::path file_;
  std::ostream* stream_ = nullptr;
  bool stream_written_ = false;
  Log& log_;
};

// One signal's text; `after_another` puts the gap in front.
std::string capture_text(const PulsePattern& pattern, std::chrono::system_clock::time_point sent,
                         bool after_another);

}  // namespace tvremote
