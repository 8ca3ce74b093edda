/*
 * Numbers each accepted line and stores it in a bounded ring under a mutex, then passes it to an
 * spdlog logger once the mutex is free. Readers take the same mutex and find their place in the
 * ring by line number.
 */
#include "runtime/os/runtime_log.hpp"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "runtime/os/journal_stream.hpp"

namespace tvremote {
namespace {

spdlog::level::level_enum spdlog_level(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return spdlog::level::debug;
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

spdlog::sink_ptr RuntimeLog::stderr_sink() {
  // The _mt sink does its own locking, which add relies on when several threads log at once.
  return std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
}

RuntimeLog::RuntimeLog(spdlog::sink_ptr echo, std::size_t capacity, bool debug)
    : echo_(std::make_shared<spdlog::logger>("tvremote", std::move(echo))),
      capacity_(capacity),
      debug_(debug) {
  const bool journal = is_journal_stream(STDERR_FILENO, std::getenv("JOURNAL_STREAM"));
  echo_->set_pattern(journal ? "%l %v" : "%Y-%m-%d %H:%M:%S.%e %^%l%$ %v");
  // An spdlog logger starts at info and would drop debug lines; debug_ alone decides about those.
  echo_->set_level(spdlog::level::debug);
}

void RuntimeLog::info(std::string_view line) {
  add(LogLevel::Info, line);
}

void RuntimeLog::error(std::string_view line) {
  add(LogLevel::Error, line);
}

void RuntimeLog::debug(std::string_view line) {
  if (debug_) add(LogLevel::Debug, line);
}

void RuntimeLog::add(LogLevel level, std::string_view line) {
  {
    // Numbering and storing under one lock keeps the ring sorted by seq, but lines from different
    // threads may reach the sink in another order.
    std::lock_guard lock(mutex_);
    lines_.push_back(LogLine{++last_seq_, level, std::string(line)});
    while (lines_.size() > capacity_) lines_.pop_front();
  }
  // Passed as a plain message, so braces in the text are not read as format fields.
  echo_->log(spdlog_level(level), spdlog::string_view_t(line.data(), line.size()));
}

std::vector<LogLine> RuntimeLog::lines_since(std::uint64_t seq) const {
  std::lock_guard lock(mutex_);
  const auto first =
      std::upper_bound(lines_.begin(), lines_.end(), seq,
                       [](std::uint64_t after, const LogLine& line) { return after < line.seq; });
  return std::vector<LogLine>(first, lines_.end());
}

}  // namespace tvremote
