/*
 * Checks build_pulse_pattern, which flattens an IrSignal into the list of durations for one
 * transmission. The once part comes first, then the repeat part one time, and the closing space is
 * dropped. Signals that are malformed or over the limits give an error text in place of a pattern.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/emitters/pulse_pattern.hpp"

namespace tvremote {
namespace {

using Durations = std::vector<std::uint32_t>;

TEST(PulsePatternTest, OnceThenRepeatWithTheFinalSpaceDropped) {
  struct Case {
    const char* what;
    IrSignal signal;
    Durations expected;
  };
  const Case cases[] = {
      {"once and repeat", {38000, {10, 20, 30, 40}, {50, 60}}, {10, 20, 30, 40, 50}},
      {"once only", {38000, {10, 20, 30, 40}, {}}, {10, 20, 30}},
      {"repeat only", {36000, {}, {50, 60}}, {50}},
  };
  for (const Case& c : cases) {
    const Expected<PulsePattern> pattern = build_pulse_pattern(c.signal);
    ASSERT_TRUE(pattern.ok()) << c.what << ": " << pattern.error();
    EXPECT_EQ(pattern->carrier_hz, c.signal.carrier_hz) << c.what;
    EXPECT_EQ(pattern->durations, c.expected) << c.what;
    // A pattern starts and ends on a pulse, so its count is odd.
    EXPECT_EQ(pattern->durations.size() % 2, 1u) << c.what;
  }
}

TEST(PulsePatternTest, LimitsOfOneTransmissionAreHeldExactly) {
  // Pairs make the count even, so the largest pattern has 1023 values once the space is dropped.
  EXPECT_TRUE(build_pulse_pattern({38000, Durations(1024, 10), {}}).ok());
  // Two values more make 1026, or 1025 without the final space, which is over 1023.
  EXPECT_FALSE(build_pulse_pattern({38000, Durations(1024, 10), {10, 10}}).ok());

  // 500 ms in all, counted without the dropped space.
  EXPECT_TRUE(build_pulse_pattern({38000, {249'999, 1, 250'000, 99}, {}}).ok());
  // The first three add up to 500001, one microsecond too many. In the case above they make
  // exactly 500000, and counting the final 99 would wrongly refuse it.
  EXPECT_FALSE(build_pulse_pattern({38000, {250'000, 1, 250'000, 99}, {}}).ok());
}

TEST(PulsePatternTest, BrokenSignalsAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    IrSignal signal;
    std::string reason;
  };
  // Each signal breaks one rule and is otherwise well formed, so the reason found belongs to that
  // rule.
  const Case cases[] = {
      {"no carrier", {0, {10, 20}, {}}, "no carrier"},
      {"no durations", {38000, {}, {}}, "no durations"},
      {"odd once", {38000, {10, 20, 30}, {40, 50}}, "odd number"},
      {"odd repeat", {38000, {10, 20}, {30}}, "odd number"},
      {"zero duration", {38000, {10, 0, 30, 40}, {}}, "duration of 0"},
  };
  for (const Case& c : cases) {
    const Expected<PulsePattern> pattern = build_pulse_pattern(c.signal);
    ASSERT_FALSE(pattern.ok()) << c.what;
    EXPECT_NE(pattern.error().find(c.reason), std::string::npos)
        << c.what << ": " << pattern.error();
  }
}

}  // namespace
}  // namespace tvremote
