/*
 * Turns an IR signal into ir-ctl text and puts it at the end of a capture, either a file or a
 * stream given by the caller. Sending first builds the pulse pattern, then formats it with the
 * time of sending, then hands the whole text to one write. The file branch opens and closes the
 * file for every signal, while the stream branch remembers whether it has written before.
 */
#include "runtime/capture_emitter.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <ostream>
#include <utility>

namespace tvremote {
namespace {

std::string utc_time(std::chrono::system_clock::time_point time) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  // The seconds and the fraction are formatted apart, since strftime knows no milliseconds: 250 ms
  // past the second gives ".250Z", and 7 ms gives ".007Z".
  const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count() % 1000;
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(millis));
  return std::string(text, length) + fraction;
}

}  // namespace

std::string capture_text(const PulsePattern& pattern, std::chrono::system_clock::time_point sent,
                         bool after_another) {
  std::string text;
  text.reserve(32 + pattern.durations.size() * 12);
  // The gap has to come before the signal's first pulse, or that pulse would run into the one that
  // ended the previous signal.
  if (after_another) text += "space " + std::to_string(kCaptureGapMicroseconds) + "\n";
  text += "# sent " + utc_time(sent) + "\n";
  text += "carrier " + std::to_string(pattern.carrier_hz) + "\n";
  for (std::size_t i = 0; i < pattern.durations.size(); ++i) {
    // Even positions are pulses and odd ones spaces, so durations 4495, 4495, 560 become pulse
    // 4495, space 4495, pulse 560.
    text += i % 2 == 0 ? "pulse " : "space ";
    text += std::to_string(pattern.durations[i]);
    text += '\n';
  }
  return text;
}

CaptureEmitter::CaptureEmitter(std::filesystem::path file, Log& log)
    : file_(std::move(file)), log_(log) {}

CaptureEmitter::CaptureEmitter(std::ostream& stream, Log& log) : stream_(&stream), log_(log) {}

std::string CaptureEmitter::description() const {
  return stream_ != nullptr ? "capture (in memory)" : "capture " + file_.string();
}

bool CaptureEmitter::send(const IrSignal& signal) {
  // The pattern is built before a destination is touched, so a refused signal leaves nothing in
  // the capture.
  const Expected<PulsePattern> pattern = build_pulse_pattern(signal);
  if (!pattern) {
    log_.error("IR capture: signal refused: " + pattern.error());
    return false;
  }
  return stream_ != nullptr ? write_to_stream(*pattern) : append_to_file(*pattern);
}

bool CaptureEmitter::append_to_file(const PulsePattern& pattern) {
  const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    log_.error("IR capture: cannot open " + file_.string() + ": " + std::strerror(errno));
    return false;
  }
  struct stat status {};
  // The size on disk decides about the gap, so a file left by an earlier run gets one too.
  const bool after_another = ::fstat(fd, &status) == 0 && status.st_size > 0;
  const std::string text = capture_text(pattern, std::chrono::system_clock::now(), after_another);
  const ssize_t written = ::write(fd, text.data(), text.size());
  std::string failure;
  if (written < 0) {
    failure = std::strerror(errno);
  } else if (static_cast<std::size_t>(written) != text.size()) {
    failure = "the write was cut short (disk full?)";
  }
  // Closing can still report a write error; an earlier failure keeps its own reason.
  if (::close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
  if (!failure.empty()) {
    log_.error("IR capture: cannot write " + file_.string() + ": " + failure);
    return false;
  }
  return true;
}

bool CaptureEmitter::write_to_stream(const PulsePattern& pattern) {
  const std::string text = capture_text(pattern, std::chrono::system_clock::now(), stream_written_);
  stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
  stream_->flush();
  if (!*stream_) {
    log_.error("IR capture: cannot write to the capture stream");
    return false;
  }
  stream_written_ = true;
  return true;
}

}  // namespace tvremote
