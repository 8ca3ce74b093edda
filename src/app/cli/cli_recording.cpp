#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/cli/commands.hpp"
#include "ir/ir_recording.hpp"
#include "ir/model_identification.hpp"
#include "ir/recording_report.hpp"
#include "platform/os_error.hpp"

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

// The exit statuses of `identify` besides 0 (one model) and kBadInputStatus.
constexpr int kNoModelStatus = 1;
constexpr int kBothModelsStatus = 3;

// The file's signals; none, with the message printed, when it cannot be read.
std::optional<std::vector<RecordedSignal>> read_recording_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // An empty file is read, and then said to hold no pulse.
  std::error_code ignored;
  const bool readable = file && !std::filesystem::is_directory(path, ignored);
  const std::string content =
      readable ? std::string(std::istreambuf_iterator<char>(file), {}) : std::string();
  if (!readable || file.bad()) {
    std::cerr << "tvremote: cannot read " << path << '\n';
    return std::nullopt;
  }
  Expected<std::vector<RecordedSignal>> signals = read_recording(content);
  if (!signals) {
    std::cerr << "tvremote: " << path << ": " << signals.error() << '\n';
    return std::nullopt;
  }
  return std::move(signals).value();
}

}  // namespace

int identify_recording_file(const std::string& path) {
  const std::optional<std::vector<RecordedSignal>> signals = read_recording_file(path);
  if (!signals) return kBadInputStatus;
  const ModelIdentification found = identify_model(*signals);
  switch (found.verdict) {
    case ModelVerdict::One:
      std::cout << "model " << found.model << '\n';
      return 0;
    case ModelVerdict::Both:
      std::cout << (found.voted_for.size() == 2
                        ? "both: some keys point to model 1, others to model 2\n"
                        : "both: every key recorded is the same in models 1 and 2\n");
      return kBothModelsStatus;
    case ModelVerdict::None:
      break;
  }
  std::cout << "none: no signal carries a catalogue frame\n";
  return kNoModelStatus;
}

// Each paragraph is printed as soon as its signal has ended, so memory holds one signal, not
// the file; a bad line met later ends the output there with its message.
int decode_recording_file(const std::string& path) {
  const ReadOnlyFile file(path);
  if (file.fd() < 0) {
    std::cerr << "tvremote: cannot read " << path << ": " << last_os_error() << '\n';
    return kBadInputStatus;
  }
  RecordingReporter reporter;
  RecordingStream stream;
  bool any_signal = false;
  const auto print_ended = [&] {
    for (const RecordedSignal& signal : stream.take_signals()) {
      any_signal = true;
      std::cout << reporter.paragraph(signal);
    }
  };
  std::array<char, kReadChunkBytes> chunk{};
  std::string error;
  while (error.empty()) {
    const ssize_t got = ::read(file.fd(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::cout.flush();
      std::cerr << "tvremote: cannot read " << path << ": " << last_os_error() << '\n';
      return kBadInputStatus;
    }
    if (got == 0) break;
    error = stream.feed_text(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    print_ended();
  }
  if (error.empty()) error = stream.finish_text();
  print_ended();
  if (error.empty() && !any_signal) error = kNoPulseInText;
  if (!error.empty()) {
    std::cout.flush();
    std::cerr << "tvremote: " << path << ": " << error << '\n';
    return kBadInputStatus;
  }
  return reporter.any_decoded() ? 0 : kBadInputStatus;
}

}  // namespace tvremote
