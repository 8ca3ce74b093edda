#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/log.hpp"
#include "runtime/emitters/ir_emitter.hpp"
#include "runtime/emitters/pulse_pattern.hpp"

namespace tvremote {

// The gap written between two signals of one capture, as `ir-ctl` leaves between files.
inline constexpr std::uint32_t kCaptureGapMicroseconds = 125'000;

// The most pulses and spaces that `ir-ctl --send` takes from one file: it keeps 1024 edges and
// drops a trailing space, and a file ends on a pulse.
inline constexpr std::size_t kIrCtlMaxValues = 1023;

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
//
// ir-ctl sends a whole file at the first carrier it names, so a file holds signals of one
// carrier: a signal at another carrier than the file's goes on in the file's next part,
// "ir-2.txt" after "ir.txt", then "ir-3.txt", … (`ir-ctl --send=ir.txt --send=ir-2.txt` sets
// each file's carrier in turn). A signal that would take a part past kIrCtlMaxValues goes on
// in the next part too, so that ir-ctl sends every part whole. A new emitter goes on in the last
// part there is.
class CaptureEmitter : public IrEmitter {
 public:
  // Appends to `file` (or its last part), created when missing; each signal is one write.
  // The file stays open between signals. Before each signal one stat of the path tells
  // whether it was moved or removed (a log rotation), and then a new file is started at the
  // path; a file emptied in place is written from its start. A signal costs that stat and
  // its write, instead of an open and a close.
  CaptureEmitter(std::filesystem::path file, Log& log);
  // Writes to `stream` and flushes after each signal; the stream must outlive the emitter.
  CaptureEmitter(std::ostream& stream, Log& log);
  CaptureEmitter(const CaptureEmitter&) = delete;
  CaptureEmitter& operator=(const CaptureEmitter&) = delete;
  ~CaptureEmitter() override;

  Expected<void> send(const IrSignal& signal) override;
  std::string description() const override;

 private:
  Expected<void> append_to_file(const PulsePattern& pattern);
  Expected<void> write_to_stream(const PulsePattern& pattern);
  // Leaves the part to write to open, and its size in `size`: the part already open unless
  // the path no longer leads to it, else the last part there is.
  Expected<void> open_current(off_t& size);
  // Closes the open part, if any, and opens part `part` (1: the file itself).
  Expected<void> open_part(int part, off_t& size);
  // Logs `reason` and returns it.
  Error refuse(const std::string& reason);
  void close_file();
  std::filesystem::path part_path(int part) const;

  std::filesystem::path file_;
  std::ostream* stream_ = nullptr;
  bool stream_written_ = false;
  Log& log_;
  int fd_ = -1;
  int part_ = 1;
  std::filesystem::path open_path_;  // part_path(part_), while a part is open
  std::string text_;                 // the signal being written; kept for its capacity
  dev_t device_ = 0;
  ino_t inode_ = 0;
  // The carrier of the signals in the open part; none while it is empty or names none.
  std::optional<std::uint32_t> carrier_;
  // The pulses and spaces in the open part.
  std::size_t values_ = 0;
};

// Appends one signal's text to `text`; `after_another` puts the gap in front.
void append_capture_text(std::string& text, const PulsePattern& pattern,
                         std::chrono::system_clock::time_point sent, bool after_another);

}  // namespace tvremote
