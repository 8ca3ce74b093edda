#include "runtime/emitters/capture_emitter.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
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

// How much of a file's start is read for its carrier; ours names it on the second line.
constexpr std::size_t kCarrierSearchBytes = 4096;

// The number of the first "carrier N" line near the start of `file`; none when there is none
// or the file cannot be read.
std::optional<std::uint32_t> first_carrier(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::array<char, kCarrierSearchBytes> buffer{};
  const ssize_t got = ::read(fd, buffer.data(), buffer.size());
  ::close(fd);
  if (got <= 0) return std::nullopt;
  std::string_view text(buffer.data(), static_cast<std::size_t>(got));
  constexpr std::string_view kKeyword = "carrier ";
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line.starts_with(kKeyword)) {
      std::uint32_t carrier = 0;
      const std::string_view number = line.substr(kKeyword.size());
      const auto [rest, error] =
          std::from_chars(number.data(), number.data() + number.size(), carrier);
      if (error == std::errc{}) return carrier;
    }
    start = end + 1;
  }
  return std::nullopt;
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

bool CaptureEmitter::send(const IrSignal& signal) {
  const Expected<PulsePattern> pattern = build_pulse_pattern(signal);
  if (!pattern) {
    log_.error("IR capture: signal refused: " + pattern.error());
    return false;
  }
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

bool CaptureEmitter::open_part(int part, off_t& size) {
  close_file();
  const std::filesystem::path path = part_path(part);
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    log_.error("IR capture: cannot open " + path.string() + ": " + std::strerror(error));
    return false;
  }
  fd_ = fd;
  part_ = part;
  device_ = status.st_dev;
  inode_ = status.st_ino;
  size = status.st_size;
  carrier_ = size > 0 ? first_carrier(path) : std::nullopt;
  return true;
}

bool CaptureEmitter::open_current(off_t& size) {
  if (fd_ >= 0) {
    struct stat status {};
    if (::stat(part_path(part_).c_str(), &status) == 0 && status.st_dev == device_ &&
        status.st_ino == inode_) {
      size = status.st_size;
      if (size == 0) carrier_.reset();
      return true;
    }
  }
  int last = 1;
  std::error_code ignored;
  while (std::filesystem::exists(part_path(last + 1), ignored)) ++last;
  return open_part(last, size);
}

bool CaptureEmitter::append_to_file(const PulsePattern& pattern) {
  off_t size = 0;
  if (!open_current(size)) return false;
  while (size > 0 && carrier_ && *carrier_ != pattern.carrier_hz) {
    if (!open_part(part_ + 1, size)) return false;
    log_.info("IR capture: a signal at " + std::to_string(pattern.carrier_hz) + " Hz goes on in " +
              part_path(part_).string() + ", since ir-ctl sends a file at one carrier");
  }
  const std::string text = capture_text(pattern, std::chrono::system_clock::now(), size > 0);
  const ssize_t written = ::write(fd_, text.data(), text.size());
  if (written < 0 || static_cast<std::size_t>(written) != text.size()) {
    const std::string failure =
        written < 0 ? std::strerror(errno) : "the write was cut short (disk full?)";
    log_.error("IR capture: cannot write " + part_path(part_).string() + ": " + failure);
    return false;
  }
  carrier_ = pattern.carrier_hz;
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
