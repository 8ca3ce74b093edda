/*
 * Checks the runtime log, which numbers its lines, keeps the latest ones in memory and echoes them
 * to an spdlog sink. The tests write through info, error and debug, then read back with
 * lines_since or from the string stream behind the sink. Capacity and the keeping of debug lines
 * are fixed when a log is constructed.
 */
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <sstream>
#include <thread>
#include <vector>

#include "runtime/os/runtime_log.hpp"

namespace tvremote {
namespace {

class RuntimeLogRing : public ::testing::Test {
 protected:
  // Declared before the sink, which writes into this stream by reference, so the stream exists
  // first and is destroyed last.
  std::ostringstream echoed_;
  spdlog::sink_ptr sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(echoed_);
};

TEST_F(RuntimeLogRing, LinesAreNumberedAndReadBackFromASequenceNumber) {
  RuntimeLog log(sink_);
  log.info("HandleAdLoaded event received");
  log.error("[AdmobServer] Error: Couldn't connect to server");
  // The braces must come back as they are: a line is plain text, not a format string.
  log.info("<color=green>{}</color>");

  const std::vector<LogLine> expected = {
      {1, LogLevel::Info, "HandleAdLoaded event received"},
      {2, LogLevel::Error, "[AdmobServer] Error: Couldn't connect to server"},
      {3, LogLevel::Info, "<color=green>{}</color>"},
  };
  EXPECT_EQ(log.lines_since(0), expected);
  EXPECT_EQ(log.lines_since(2), std::vector<LogLine>(expected.begin() + 2, expected.end()));
  EXPECT_TRUE(log.lines_since(3).empty());
}

TEST_F(RuntimeLogRing, EveryLineIsEchoedWithItsLevel) {
  RuntimeLog log(sink_);
  log.info("HandleAdLoaded event received");
  log.error("unable to show Toast : {0}");
  const std::string echoed = echoed_.str();
  EXPECT_NE(echoed.find("info HandleAdLoaded event received\n"), std::string::npos) << echoed;
  EXPECT_NE(echoed.find("error unable to show Toast : {0}\n"), std::string::npos) << echoed;
}

TEST_F(RuntimeLogRing, DebugLinesAreKeptAndEchoedOnlyWhenAskedFor) {
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    // Both passes share one sink, so the echo of the pass before is cleared.
    echoed_.str("");
    RuntimeLog log(sink_, kLogRingCapacity, debug);
    EXPECT_EQ(log.debug_enabled(), debug);
    log.debug("[sim admob] banner unit/1: no fill");
    log.info("HandleAdLoaded event received");
    std::vector<LogLine> expected;
    if (debug) expected.push_back({1, LogLevel::Debug, "[sim admob] banner unit/1: no fill"});
    // A debug line that is not kept uses up no number: the info line is 2 after a kept one,
    // otherwise 1.
    expected.push_back({debug ? 2u : 1u, LogLevel::Info, "HandleAdLoaded event received"});
    EXPECT_EQ(log.lines_since(0), expected);
    EXPECT_EQ(echoed_.str().find("debug [sim admob]") != std::string::npos, debug) << echoed_.str();
  }
}

TEST_F(RuntimeLogRing, OnlyTheLatestLinesAreKept) {
  RuntimeLog log(sink_, 3);
  for (int i = 1; i <= 5; ++i) log.info("line " + std::to_string(i));
  const std::vector<LogLine> kept = log.lines_since(0);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept.front(), (LogLine{3, LogLevel::Info, "line 3"}));
  EXPECT_EQ(kept.back(), (LogLine{5, LogLevel::Info, "line 5"}));
  EXPECT_EQ(log.lines_since(1).front().seq, 3u);
}

TEST_F(RuntimeLogRing, LinesFromManyThreadsGetDistinctNumbers) {
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 200;
  // Room for all 1600 lines, so none is dropped and every number can be checked.
  RuntimeLog log(sink_, kThreads * kLinesEach);
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([&log, t] {
      for (int i = 0; i < kLinesEach; ++i) {
        // Both levels are mixed in each thread because they must draw from the same count.
        if (i % 2 == 0)
          log.info("thread " + std::to_string(t));
        else
          log.error("thread " + std::to_string(t));
      }
    });
  for (std::thread& writer : writers) writer.join();

  const std::vector<LogLine> lines = log.lines_since(0);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLinesEach));
  // Position i must hold number i + 1, which rules out duplicates and gaps and also shows that
  // lines are stored in number order.
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].seq, i + 1);
}

}  // namespace
}  // namespace tvremote
