#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "app/cli/commands.hpp"
#include "ir/ir_recording.hpp"
#include "ir/recording_report.hpp"

namespace tvremote {

int decode_recording_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // An empty file is read, and then said to hold no pulse.
  std::error_code ignored;
  const bool readable = file && !std::filesystem::is_directory(path, ignored);
  const std::string content =
      readable ? std::string(std::istreambuf_iterator<char>(file), {}) : std::string();
  if (!readable || file.bad()) {
    std::cerr << "tvremote: cannot read " << path << '\n';
    return kBadInputStatus;
  }
  const Expected<std::vector<RecordedSignal>> signals = read_recording(content);
  if (!signals) {
    std::cerr << "tvremote: " << path << ": " << signals.error() << '\n';
    return kBadInputStatus;
  }
  const RecordingReport report = report_recording(*signals);
  std::cout << report.text;
  return report.any_decoded ? 0 : kBadInputStatus;
}

}  // namespace tvremote
