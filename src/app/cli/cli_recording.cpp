#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "app/cli/commands.hpp"
#include "ir/ir_recording.hpp"
#include "ir/model_identification.hpp"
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
  // A copy would close the same descriptor a second time, perhaps after the number had been given
  // to another file.
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The exit statuses of `identify` besides 0 (one model) and kBadInputStatus.
constexpr int kNoModelStatus = 1;
// 2 is skipped because kBadInputStatus has it; a script can then tell a bad file from a recording
// that fits both models.
constexpr int kBothModelsStatus = 3;

// Reads the recording at `path` a chunk at a time, handing each signal to `on_signal` as soon as
// it has ended, so memory holds one signal, not the file. False, with the message printed, when
// the file cannot be read or holds a bad line (the signals before it have been handed on) or no
// pulse at all.
bool stream_recording_file(const std::string& path,
                           const std::function<void(const RecordedSignal&)>& on_signal) {
  const ReadOnlyFile file(path);
  if (file.fd() < 0) {
    std::cerr << "tvremote: cannot read " << path << ": " << std::strerror(errno) << '\n';
    return false;
  }
  RecordingStream stream;
  bool any_signal = false;
  const auto hand_on_ended = [&] {
    for (const RecordedSignal& signal : stream.take_signals()) {
      any_signal = true;
      on_signal(signal);
    }
  };
  std::array<char, kReadChunkBytes> chunk{};
  std::string error;
  while (error.empty()) {
    const ssize_t got = ::read(file.fd(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::cout.flush();
      std::cerr << "tvremote: cannot read " << path << ": " << std::strerror(errno) << '\n';
      return false;
    }
    if (got == 0) break;
    error = stream.feed_text(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    hand_on_ended();
  }
  if (error.empty()) error = stream.finish_text();
  hand_on_ended();
  if (error.empty() && !any_signal) error = kNoPulseInText;
  if (!error.empty()) {
    std::cout.flush();
    std::cerr << "tvremote: " << path << ": " << error << '\n';
    return false;
  }
  return true;
}

int identify_recording_file(const std::string& path) {
  ModelTally tally;
  if (!stream_recording_file(path, [&tally](const RecordedSignal& signal) { tally.add(signal); })) {
    return kBadInputStatus;
  }
  const ModelIdentification found = tally.result();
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

}  // namespace

// Each paragraph is printed as soon as its signal has ended; a bad line met later ends the
// output there with its message.
int decode_recording_file(const std::string& path) {
  RecordingReporter reporter;
  const bool read = stream_recording_file(
      path, [&reporter](const RecordedSignal& signal) { std::cout << reporter.paragraph(signal); });
  return read && reporter.any_decoded() ? 0 : kBadInputStatus;
}

void add_identify_command(CLI::App& app, CommandRunner& run) {
  auto file = std::make_shared<std::string>();
  CLI::App* identify = app.add_subcommand(
      "identify",
      "Which model a recording of the TV's own remote points to: exit 0 with \"model N\", 1 "
      "for none, 3 for both");
  identify->add_option("--file", *file, "A recording of ir-ctl --receive or mode2")->required();
  identify->callback([&run, file] { run = [file] { return identify_recording_file(*file); }; });
}

}  // namespace tvremote
