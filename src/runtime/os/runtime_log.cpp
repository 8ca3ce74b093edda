#include "runtime/os/runtime_log.hpp"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "runtime/os/journal_stream.hpp"

namespace tvremote {

spdlog::sink_ptr RuntimeLog::stderr_sink() {
  return std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
}

RuntimeLog::RuntimeLog(spdlog::sink_ptr echo, std::size_t capacity)
    : echo_(std::make_shared<spdlog::logger>("tvremote", std::move(echo))), capacity_(capacity) {
  const bool journal = is_journal_stream(STDERR_FILENO, std::getenv("JOURNAL_STREAM"));
  echo_->set_pattern(journal ? "%l %v" : "%Y-%m-%d %H:%M:%S.%e %^%l%$ %v");
}

void RuntimeLog::info(std::string_view line) {
  add(LogLevel::Info, line);
}

void RuntimeLog::error(std::string_view line) {
  add(LogLevel::Error, line);
}

void RuntimeLog::add(LogLevel level, std::string_view line) {
  {
    std::lock_guard lock(mutex_);
    lines_.push_back(LogLine{++last_seq_, level, std::string(line)});
    while (lines_.size() > capacity_) lines_.pop_front();
  }
  // Passed as a plain message, so braces in the text are not read as format fields.
  echo_->log(level == LogLevel::Error ? spdlog::level::err : spdlog::level::info,
             spdlog::string_view_t(line.data(), line.size()));
}

std::vector<LogLine> RuntimeLog::lines_since(std::uint64_t seq) const {
  std::lock_guard lock(mutex_);
  const auto first =
      std::upper_bound(lines_.begin(), lines_.end(), seq,
                       [](std::uint64_t after, const LogLine& line) { return after < line.seq; });
  return std::vector<LogLine>(first, lines_.end());
}

}  // namespace tvremote
