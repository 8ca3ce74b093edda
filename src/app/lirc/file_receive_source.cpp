/*
 * Follows a recording that may still be growing and hands its complete lines to a RecordingStream.
 * open() checks the path and gives the descriptor to the object, whose destructor closes it.
 * pump() reads at most one buffer per call and read_lines() cuts it up; partial_, overlong_ and
 * line_number_ carry an unfinished line over to the next call.
 */
#include "app/lirc/file_receive_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <thread>

namespace tvremote {

Expected<std::unique_ptr<ReceiveSource>> FileReceiveSource::open(const std::filesystem::path& path,
                                                                 Log& log) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const std::string why =
        fd < 0 ? std::error_code(errno, std::generic_category()).message() : "it is a directory";
    if (fd >= 0) ::close(fd);
    return Error{"cannot read IR recording " + path.string() + ": " + why};
  }
  log.info("IR receiver: the recording " + path.string() + ", read as it grows");
  return std::unique_ptr<ReceiveSource>(new FileReceiveSource(path, log, fd));
}

FileReceiveSource::FileReceiveSource(std::filesystem::path path, Log& log, int fd)
    : path_(std::move(path)), log_(log), fd_(fd) {}

FileReceiveSource::~FileReceiveSource() {
  ::close(fd_);
}

bool FileReceiveSource::pump(RecordingStream& stream, std::chrono::milliseconds tick) {
  struct stat info {};
  // A regular file shorter than what was already read has been cut: at offset 900 and size 0,
  // reading restarts. A pipe's size says nothing of this, hence the S_ISREG test.
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < offset_) {
    log_.info("IR recording " + path_.string() + " was emptied; reading it from its start");
    ::lseek(fd_, 0, SEEK_SET);
    offset_ = 0;
    partial_.clear();
    overlong_ = false;
    line_number_ = 0;
  }
  std::array<char, 4096> buffer{};
  const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
  if (got <= 0) {
    // The end for now: the writer may add more.
    std::this_thread::sleep_for(tick);
    return false;
  }
  offset_ += got;
  read_lines(std::string_view(buffer.data(), static_cast<std::size_t>(got)), stream);
  return true;
}

void FileReceiveSource::read_lines(std::string_view bytes, RecordingStream& stream) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    if (overlong_) {
      // Left out up to its end.
    } else if (partial_.size() + piece.size() > kMaxRecordingLineBytes) {
      // Once for the line, however long it grows: a file of zeros never ends its first.
      log_.error("IR recording " + path_.string() + ": line " + std::to_string(line_number_ + 1) +
                 ": longer than " + std::to_string(kMaxRecordingLineBytes) +
                 " bytes; left out up to its end");
      overlong_ = true;
      partial_.clear();
    } else {
      partial_.append(piece);
    }
    // The line goes on in the next read: "pulse 9" waits in partial_ until "00" and a newline make
    // it "pulse 900".
    if (end == std::string_view::npos) return;
    // Overlong lines count too, which keeps later messages at the file's own line numbers.
    ++line_number_;
    if (!overlong_) {
      const std::string error = stream.read_line(partial_, line_number_);
      if (!error.empty()) {
        log_.error("IR recording " + path_.string() + ": line " + std::to_string(line_number_) +
                   ": " + error + "; left out");
      }
    }
    partial_.clear();
    overlong_ = false;
    bytes.remove_prefix(end + 1);
  }
}

}  // namespace tvremote
