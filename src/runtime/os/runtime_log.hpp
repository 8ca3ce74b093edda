#pragma once

#include <spdlog/common.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.hpp"

namespace spdlog {
class logger;
}  // namespace spdlog

namespace tvremote {

enum class LogLevel { Debug, Info, Error };

struct LogLine {
  std::uint64_t seq;  // 1 for the first line of the log, then one more for each line
  LogLevel level;
  std::string text;

  bool operator==(const LogLine&) const = default;
};

inline constexpr std::size_t kLogRingCapacity = 1000;

// The app's log: each line goes to an spdlog sink (stderr unless told otherwise) and into a
// ring of the latest lines, which tests and the web page read back; debug lines only when made
// with `debug` on. Any thread.
class RuntimeLog : public Log {
 public:
  static spdlog::sink_ptr stderr_sink();

  explicit RuntimeLog(spdlog::sink_ptr echo = stderr_sink(),
                      std::size_t capacity = kLogRingCapacity, bool debug = false);

  void info(std::string_view line) override;
  void error(std::string_view line) override;
  bool debug_enabled() const override { return debug_; }
  void debug(std::string_view line) override;

  // The kept lines numbered above `seq`, oldest first; lines_since(0) gives every kept line.
  // A gap between `seq` and the first line returned means older lines were pushed out.
  std::vector<LogLine> lines_since(std::uint64_t seq) const;

 private:
  void add(LogLevel level, std::string_view line);

  std::shared_ptr<spdlog::logger> echo_;
  std::size_t capacity_;
  bool debug_;
  mutable std::mutex mutex_;
  std::deque<LogLine> lines_;
  std::uint64_t last_seq_ = 0;
};

}  // namespace tvremote
