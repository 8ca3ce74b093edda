#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/cli/commands.hpp"
#include "ir/ir_recording.hpp"
#include "ir/recording_report.hpp"

namespace tvremote {

int decode_recording_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  if (!file || !content) {
    std::cerr << "tvremote: cannot read " << path << '\n';
    return kBadInputStatus;
  }
  const Expected<std::vector<RecordedSignal>> signals = read_recording(content.str());
  if (!signals) {
    std::cerr << "tvremote: " << path << ": " << signals.error() << '\n';
    return kBadInputStatus;
  }
  const RecordingReport report = report_recording(*signals);
  std::cout << report.text;
  return report.any_decoded ? 0 : kBadInputStatus;
}

}  // namespace tvremote
