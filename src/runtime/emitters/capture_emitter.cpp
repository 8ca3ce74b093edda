#include "runtime/emitters/capture_emitter.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <ostream>
#include <string_view>
#include <utility>

namespace tvremote {
namespace {

std::string utc_time(std::chrono::system_clock::time_point time) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count() % 1000;
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(millis));
  return std::string(text, length) + fraction;
}

// What a part already holds: the first carrier it names and its pulse and space lines.
struct PartContents {
  std::optional<std::uint32_t> carrier;
  std::size_t values = 0;
};

// An unreadable file counts as empty; the write that follows reports the trouble.
PartContents read_part(const std::filesystem::path& file) {
  PartContents contents;
  std::ifstream in(file, std::ios::binary);
  constexpr std::string_view kCarrier = "carrier ";
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("pulse ") || line.starts_with("space ")) {
      ++contents.values;
    } else if (!contents.carrier && line.starts_with(kCarrier)) {
      std::uint32_t carrier = 0;
      const char* first = line.data() + kCarrier.size();
      const auto [rest, error] = std::from_chars(first, line.data() + line.size(), carrier);
      if (error == std::errc{}) contents.carrier = carrier;
    }
  }
  return contents;
}

}  // namespace

std::string capture_text(const PulsePattern& pattern, std::chrono::system_clock::time_point sent,
                         bool after_another) {
  std::string text;
  text.reserve(32 + pattern.durations.size() * 12);
  if (after_another) text += "space " + std::to_string(kCaptureGapMicroseconds) + "\n";
  text += "# sent " + utc_time(sent) + "\n";
  text += "carrier " + std::to_string(pattern.carrier_hz) + "\n";
  for (std::size_t i = 0; i < pattern.durations.size(); ++i) {
    text += i % 2 == 0 ? "pulse " : "space ";
    text += std::to_string(pattern.durations[i]);
    text += '\n';
  }
  return text;
}

CaptureEmitter::CaptureEmitter(std::filesystem::path file, Log& log)
    : file_(std::move(file)), log_(log) {}

CaptureEmitter::CaptureEmitter(std::ostream& stream, Log& log) : stream_(&stream), log_(log) {}

CaptureEmitter::~CaptureEmitter() {
  close_file();
}

std::string CaptureEmitter::description() const {
  return stream_ != nullptr ? "capture (in memory)" : "capture " + file_.string();
}

Expected<bool> CaptureEmitter::send(const IrSignal& signal) {
  const Expected<PulsePattern> pattern = build_pulse_pattern(signal);
  if (!pattern) return refuse("signal refused: " + pattern.error());
  return stream_ != nullptr ? write_to_stream(*pattern) : append_to_file(*pattern);
}

std::filesystem::path CaptureEmitter::part_path(int part) const {
  if (part == 1) return file_;
  std::filesystem::path path = file_;
  path.replace_filename(file_.stem().string() + "-" + std::to_string(part) +
                        file_.extension().string());
  return path;
}

void CaptureEmitter::close_file() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Error CaptureEmitter::refuse(const std::string& reason) {
  Error refused{"IR capture: " + reason};
  log_.error(refused.message);
  return refused;
}

Expected<bool> CaptureEmitter::open_part(int part, off_t& size) {
  close_file();
  const std::filesystem::path path = part_path(part);
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    return refuse("cannot open " + path.string() + ": " + std::strerror(error));
  }
  fd_ = fd;
  part_ = part;
  device_ = status.st_dev;
  inode_ = status.st_ino;
  size = status.st_size;
  const PartContents contents = size > 0 ? read_part(path) : PartContents{};
  carrier_ = contents.carrier;
  values_ = contents.values;
  return true;
}

Expected<bool> CaptureEmitter::open_current(off_t& size) {
  if (fd_ >= 0) {
    struct stat status {};
    if (::stat(part_path(part_).c_str(), &status) == 0 && status.st_dev == device_ &&
        status.st_ino == inode_) {
      size = status.st_size;
      if (size == 0) {
        carrier_.reset();
        values_ = 0;
      }
      return true;
    }
  }
  int last = 1;
  std::error_code ignored;
  while (std::filesystem::exists(part_path(last + 1), ignored)) ++last;
  return open_part(last, size);
}

Expected<bool> CaptureEmitter::append_to_file(const PulsePattern& pattern) {
  off_t size = 0;
  if (Expected<bool> opened = open_current(size); !opened) return opened;
  // The gap in front of a signal after another is one more value.
  const auto values_after = [&] { return values_ + (size > 0 ? 1 : 0) + pattern.durations.size(); };
  while (size > 0) {
    const bool other_carrier = carrier_ && *carrier_ != pattern.carrier_hz;
    const bool too_many = values_after() > kIrCtlMaxValues;
    if (!other_carrier && !too_many) break;
    if (Expected<bool> opened = open_part(part_ + 1, size); !opened) return opened;
    log_.info("IR capture: a signal at " + std::to_string(pattern.carrier_hz) + " Hz goes on in " +
              part_path(part_).string() +
              (other_carrier ? ", since ir-ctl sends a file at one carrier"
                             : ", since ir-ctl sends at most " + std::to_string(kIrCtlMaxValues) +
                                   " pulses and spaces of a file"));
  }
  const std::string text = capture_text(pattern, std::chrono::system_clock::now(), size > 0);
  const ssize_t written = ::write(fd_, text.data(), text.size());
  if (written < 0 || static_cast<std::size_t>(written) != text.size()) {
    const std::string failure =
        written < 0 ? std::strerror(errno) : "the write was cut short (disk full?)";
    return refuse("cannot write " + part_path(part_).string() + ": " + failure);
  }
  carrier_ = pattern.carrier_hz;
  values_ = values_after();
  return true;
}

Expected<bool> CaptureEmitter::write_to_stream(const PulsePattern& pattern) {
  const std::string text = capture_text(pattern, std::chrono::system_clock::now(), stream_written_);
  stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
  stream_->flush();
  if (!*stream_) return refuse("cannot write to the capture stream");
  stream_written_ = true;
  return true;
}

}  // namespace tvremote
