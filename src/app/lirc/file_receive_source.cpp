/*
 * Follows a growing recording through one non-blocking descriptor. open() checks the path and
 * hands the descriptor to the object, which closes it at its end; each pump() reads one block,
 * adds it to the unfinished text and passes the complete lines to the stream. The offset, the
 * partial line and the line number describe one reading position, so they are reset together when
 * the file shrinks.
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
  // O_NONBLOCK lets a FIFO open before any writer has come, and keeps pump() from hanging in
  // read().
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
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < offset_) {
    log_.info("IR recording " + path_.string() + " was emptied; reading it from its start");
    ::lseek(fd_, 0, SEEK_SET);
    offset_ = 0;
    // The half line belongs to the old content and would otherwise be joined to the first new one.
    partial_.clear();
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
  partial_.append(buffer.data(), static_cast<std::size_t>(got));
  read_lines(stream);
  // True even when no line was completed: IrReceiver counts the bytes as input and restarts its
  // quiet time.
  return true;
}

void FileReceiveSource::read_lines(RecordingStream& stream) {
  std::size_t start = 0;
  for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
    ++line_number_;
    const std::string error =
        stream.read_line(std::string_view(partial_).substr(start, end - start), line_number_);
    if (!error.empty()) {
      log_.error("IR recording " + path_.string() + ": line " + std::to_string(line_number_) +
                 ": " + error + "; left out");
    }
  }
  // From "ab\ncd\ne" the loop reads "ab" and "cd" and leaves start at 6, so "e" stays for the next
  // block.
  partial_.erase(0, start);
}

}  // namespace tvremote
