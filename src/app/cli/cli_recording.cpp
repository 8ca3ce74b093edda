#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "app/cli/commands.hpp"
#include "ir/ir_recording.hpp"
#include "ir/recording_report.hpp"

namespace tvremote {
namespace {

constexpr std::size_t kReadChunkBytes = 64 * 1024;

// Closes the file however the reading ends.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

// Each paragraph is printed as soon as its signal has ended, so memory holds one signal, not
// the file; a bad line met later ends the output there with its message.
int decode_recording_file(const std::string& path) {
  const ReadOnlyFile file(path);
  if (file.fd() < 0) {
    std::cerr << "tvremote: cannot read " << path << ": " << std::strerror(errno) << '\n';
    return kBadInputStatus;
  }
  RecordingReporter reporter;
  RecordingStream stream(
      [&reporter](RecordedSignal&& signal) { std::cout << reporter.paragraph(signal); });
  std::array<char, kReadChunkBytes> chunk{};
  Expected<bool> read = true;
  while (read) {
    const ssize_t got = ::read(file.fd(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::cout.flush();
      std::cerr << "tvremote: cannot read " << path << ": " << std::strerror(errno) << '\n';
      return kBadInputStatus;
    }
    if (got == 0) break;
    read = stream.feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
  }
  if (read) read = stream.finish();
  if (!read) {
    std::cout.flush();
    std::cerr << "tvremote: " << path << ": " << read.error() << '\n';
    return kBadInputStatus;
  }
  return reporter.any_decoded() ? 0 : kBadInputStatus;
}

}  // namespace tvremote
