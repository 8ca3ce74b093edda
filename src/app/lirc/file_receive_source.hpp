#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/lirc/ir_receiver.hpp"

namespace tvremote {

// A recording in the text forms that `ir-ctl --receive` and `mode2` write, read as it grows
// (a file that a receiver writes into, or a FIFO it writes to). A line that cannot be read is
// logged and left out, as is a line longer than kMaxRecordingLineBytes, which is never held
// whole; a file emptied in place is read again from its start.
class FileReceiveSource final : public ReceiveSource {
 public:
  static Expected<std::unique_ptr<ReceiveSource>> open(const std::filesystem::path& path, Log& log);
  ~FileReceiveSource() override;
  FileReceiveSource(const FileReceiveSource&) = delete;
  FileReceiveSource& operator=(const FileReceiveSource&) = delete;

  bool pump(RecordingStream& stream, std::chrono::milliseconds tick) override;

 private:
  FileReceiveSource(std::filesystem::path path, Log& log, int fd);
  void read_lines(std::string_view bytes, RecordingStream& stream);

  std::filesystem::path path_;
  Log& log_;
  int fd_ = -1;
  long long offset_ = 0;   // how far the file has been read
  std::string partial_;    // a line whose newline has not come yet
  bool overlong_ = false;  // the line is too long: left out up to its newline
  std::size_t line_number_ = 0;
};

}  // namespace tvremote
