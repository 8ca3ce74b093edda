/*
 * Turns recorded signals into report text, one paragraph each. The reporter decodes a signal, then
 * compares it with the last decoded frame it remembers, which decides between a full catalogue
 * listing and a short reference back. Signals must therefore arrive in recording order, through
 * one reporter per recording.
 */
#include "ir/recording_report.hpp"

#include "ir/catalogue_entries.hpp"

namespace tvremote {
namespace {

std::string heading(const RecordedSignal& signal, std::size_t number) {
  std::string text = "signal " + std::to_string(number) + ", ";
  text += signal.first_line == signal.last_line ? "line " + std::to_string(signal.first_line)
                                                : "lines " + std::to_string(signal.first_line) +
                                                      "-" + std::to_string(signal.last_line);
  if (signal.carrier_hz != 0) text += ", carrier " + std::to_string(signal.carrier_hz) + " Hz";
  return text + ": ";
}

// "  KEY model N" a line, or "  KEY models 1 and 2" when both models of a key carry the frame.
std::string entry_lines(const IrFrame& frame) {
  const std::vector<const CatalogueEntry*> entries = entries_carrying(frame);
  if (entries.empty()) return "  no catalogue entry carries this frame\n";
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CatalogueEntry& entry = *entries[i];
    // Pairs only neighbouring entries of the same key; the extra step of `i` below keeps the
    // second from getting its own line.
    const bool both = i + 1 < entries.size() && entries[i + 1]->key == entry.key;
    text += "  " + std::string(entry.key);
    text += both ? " models 1 and 2\n" : " model " + std::to_string(entry.model) + "\n";
    if (both) ++i;
  }
  return text;
}

}  // namespace

std::string RecordingReporter::paragraph(const RecordedSignal& signal) {
  ++number_;
  std::string text = heading(signal, number_);
  const Expected<IrFrame> frame =
      decode_ir_signal(IrSignal{signal.carrier_hz, signal.durations, {}});
  // Tried only after decoding fails and once some frame is known; a repeat burst at the very start
  // is reported as not decoded.
  if (!frame && previous_ && is_repeat_burst(signal.durations)) {
    return text + "repeat of signal " + std::to_string(previous_number_) + " (" +
           describe_frame(*previous_) + ")\n";
  }
  if (!frame) return text + "not decoded: " + frame.error() + "\n";
  any_decoded_ = true;
  text += describe_frame(*frame);
  // The remembered number stays at the first of a run: if signals 1, 2 and 3 carry one frame, both
  // later ones say "as signal 1". Undecoded signals in between leave it unchanged.
  if (previous_ == *frame) return text + ", as signal " + std::to_string(previous_number_) + "\n";
  previous_ = *frame;
  previous_number_ = number_;
  return text + "\n" + entry_lines(*frame);
}

RecordingReport report_recording(const std::vector<RecordedSignal>& signals) {
  RecordingReporter reporter;
  RecordingReport report;
  for (const RecordedSignal& signal : signals) report.text += reporter.paragraph(signal);
  report.any_decoded = reporter.any_decoded();
  return report;
}

}  // namespace tvremote
