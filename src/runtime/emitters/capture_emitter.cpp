/*
 * Writes IR signals as ir-ctl text, either to a file split into numbered parts or to a stream.
 * send() builds the pulse pattern first, so a refused signal writes nothing, and then takes the
 * stream path when stream_ is set and the file path otherwise. On the file path open_current()
 * settles which part is open, and open_part() moves on while the signal does not fit. The
 * descriptor, path, inode, carrier and value count all describe that one open part, so open_part()
 * sets them together.
 */
#include "runtime/emitters/capture_emitter.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <string_view>
#include <utility>

#include "platform/os_error.hpp"

namespace tvremote {
namespace {

// Appends `value` in decimal, without the allocation std::to_string makes.
template <typename Number>
void append_number(std::string& text, Number value) {
  char digits[24];
  // 24 characters hold any 64-bit integer with its sign, so to_chars cannot run out of room and
  // `error` needs no check.
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, end);
}

// Appends `value` in decimal with at least `width` digits.
void append_padded(std::string& text, long value, std::size_t width) {
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  const auto length = static_cast<std::size_t>(end - digits);
  if (length < width) text.append(width - length, '0');
  text.append(digits, end);
}

// Appends `time` as 2024-05-01T12:00:00.123Z.
void append_utc_time(std::string& text, std::chrono::system_clock::time_point time) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  // Keeps only what lies below a whole second, which strftime has no field for: 1714564800250 ms
  // since the epoch leaves 250, printed as .250.
  const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count() % 1000;
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char date[32];
  text.append(date, std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &parts));
  text += '.';
  append_padded(text, static_cast<long>(millis), 3);
  text += 'Z';
}

// What a part already holds: the first carrier it names and its pulse and space lines.
struct PartContents {
  std::optional<std::uint32_t> carrier;
  std::size_t values = 0;
};

// The whole of `file`, read in one go: a part is a few kilobytes. An unreadable file reads as
// empty.
std::string read_whole(const std::filesystem::path& file, off_t size) {
  std::string text;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  text.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t count = ::read(fd, text.data() + got, text.size() - got);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    got += static_cast<std::size_t>(count);
  }
  ::close(fd);
  text.resize(got);
  return text;
}

// An unreadable file counts as empty; the write that follows reports the trouble.
PartContents read_part(const std::filesystem::path& file, off_t size) {
  PartContents contents;
  const std::string text = read_whole(file, size);
  constexpr std::string_view kCarrier = "carrier ";
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // A last line without a newline still counts: find() gives npos, `line` is the whole rest, and
    // emptying `rest` ends the loop.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.starts_with("pulse ") || line.starts_with("space ")) {
      ++contents.values;
    } else if (!contents.carrier && line.starts_with(kCarrier)) {
      std::uint32_t carrier = 0;
      const char* first = line.data() + kCarrier.size();
      const auto [after, error] = std::from_chars(first, line.data() + line.size(), carrier);
      if (error == std::errc{}) contents.carrier = carrier;
    }
  }
  return contents;
}

}  // namespace

void append_capture_text(std::string& text, const PulsePattern& pattern,
                         std::chrono::system_clock::time_point sent, bool after_another) {
  if (after_another) {
    text += "space ";
    append_number(text, kCaptureGapMicroseconds);
    text += '\n';
  }
  text += "# sent ";
  append_utc_time(text, sent);
  text += "\ncarrier ";
  append_number(text, pattern.carrier_hz);
  text += '\n';
  for (std::size_t i = 0; i < pattern.durations.size(); ++i) {
    text += i % 2 == 0 ? "pulse " : "space ";
    append_number(text, pattern.durations[i]);
    text += '\n';
  }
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

Expected<void> CaptureEmitter::send(const IrSignal& signal) {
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

Expected<void> CaptureEmitter::open_part(int part, off_t& size) {
  // The old part is closed before the new one is known to open, so after a failure fd_ stays -1
  // and the next signal searches for a part again.
  close_file();
  const std::filesystem::path path = part_path(part);
  // O_APPEND puts each write at the current end of the file, so a file emptied in place fills from
  // its start and not from an old offset.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    return refuse("cannot open " + path.string() + ": " + os_error(error));
  }
  fd_ = fd;
  part_ = part;
  open_path_ = path;
  device_ = status.st_dev;
  inode_ = status.st_ino;
  size = status.st_size;
  // The descriptor is write-only, so read_part() opens the path a second time. Its counts make a
  // new emitter respect the carrier and the value limit of a part that was there before.
  const PartContents contents = size > 0 ? read_part(path, size) : PartContents{};
  carrier_ = contents.carrier;
  values_ = contents.values;
  return {};
}

Expected<void> CaptureEmitter::open_current(off_t& size) {
  if (fd_ >= 0) {
    struct stat status {};
    // An open descriptor keeps following a file that was renamed or deleted, so the path is looked
    // up afresh: the same device and inode show that it still names the open file.
    if (::stat(open_path_.c_str(), &status) == 0 && status.st_dev == device_ &&
        status.st_ino == inode_) {
      size = status.st_size;
      if (size == 0) {
        carrier_.reset();
        values_ = 0;
      }
      return {};
    }
  }
  // Counts up until a part is missing: with ir-2.txt and ir-3.txt present it stops at 3. A hole in
  // the numbers ends the search.
  int last = 1;
  std::error_code ignored;
  while (std::filesystem::exists(part_path(last + 1), ignored)) ++last;
  return open_part(last, size);
}

Expected<void> CaptureEmitter::append_to_file(const PulsePattern& pattern) {
  off_t size = 0;
  TRY(open_current(size));
  // The gap in front of a signal after another is one more value.
  const auto values_after = [&] { return values_ + (size > 0 ? 1 : 0) + pattern.durations.size(); };
  // Each round tests the part now open and moves one further, so a next part that already exists
  // is tested too, while an empty one takes the signal. With 900 values in the part, a signal of
  // 122 durations fits (900 + 1 + 122 = 1023) and one of 123 does not.
  while (size > 0) {
    const bool other_carrier = carrier_ && *carrier_ != pattern.carrier_hz;
    const bool too_many = values_after() > kIrCtlMaxValues;
    if (!other_carrier && !too_many) break;
    TRY(open_part(part_ + 1, size));
    log_.info("IR capture: a signal at " + std::to_string(pattern.carrier_hz) + " Hz goes on in " +
              open_path_.string() +
              (other_carrier ? ", since ir-ctl sends a file at one carrier"
                             : ", since ir-ctl sends at most " + std::to_string(kIrCtlMaxValues) +
                                   " pulses and spaces of a file"));
  }
  text_.clear();
  append_capture_text(text_, pattern, std::chrono::system_clock::now(), size > 0);
  const ssize_t written = ::write(fd_, text_.data(), text_.size());
  if (written < 0 || static_cast<std::size_t>(written) != text_.size()) {
    // A short write sets no errno, so it gets a text of its own.
    const std::string failure =
        written < 0 ? last_os_error() : "the write was cut short (disk full?)";
    return refuse("cannot write " + open_path_.string() + ": " + failure);
  }
  carrier_ = pattern.carrier_hz;
  // `size` is still the size before this write, so values_after() counts the gap exactly when one
  // was written.
  values_ = values_after();
  return {};
}

Expected<void> CaptureEmitter::write_to_stream(const PulsePattern& pattern) {
  text_.clear();
  append_capture_text(text_, pattern, std::chrono::system_clock::now(), stream_written_);
  stream_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
  stream_->flush();
  // Tested after the flush, so a failure of the write or of the flush is reported, and only a
  // success makes the next signal start with a gap.
  if (!*stream_) return refuse("cannot write to the capture stream");
  stream_written_ = true;
  return {};
}

}  // namespace tvremote
