#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ir/code_list.hpp"
#include "ir/pronto.hpp"
#include "runtime/emitters/capture_emitter.hpp"
#include "runtime/engine/engine_test_support.hpp"
#include "runtime/os/os_test_support.hpp"
#include "support/program_run.hpp"

namespace tvremote {
namespace {

using engine_test::RecordingLog;

// A file that cannot be opened reads as an empty string, so a missing part shows up in the callers
// as carrier 0 and no durations.
std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The carrier and durations of a Pronto text computed here from its words, without the
// project's Pronto toolkit: 0000, carrier word, once pairs, repeat pairs, then the pairs.
struct Reference {
  // In parse_capture, 0 means that no carrier line has been read yet.
  std::uint32_t carrier_hz;
  std::vector<std::uint32_t> durations;
};
Reference reference(std::string_view pronto) {
  std::istringstream words{std::string(pronto)};
  std::vector<std::uint16_t> values;
  // The extraction fails at the end of the text, which ends the loop before a failed read is
  // stored.
  for (std::uint16_t word = 0; words >> std::hex >> word;) values.push_back(word);
  // The carrier period in microseconds, from the second header word: 006D is 109, so 109 *
  // 0.241246 = 26.2958, or 38029 Hz.
  const double period_us = values[1] * 0.241246;
  Reference result{static_cast<std::uint32_t>(std::lround(1e6 / period_us)), {}};
  // Starts after the four header words. The once and repeat pairs lie one after the other, so a
  // single pass covers the once part and then the repeat part one time.
  for (std::size_t i = 4; i < values.size(); ++i) {
    result.durations.push_back(static_cast<std::uint32_t>(std::lround(values[i] * period_us)));
  }
  result.durations.pop_back();  // a transmission ends on its last pulse
  return result;
}

// The numbers of "carrier N", "pulse N" and "space N" lines, checking they alternate and
// that the text names one carrier only (ir-ctl would send it all at the first).
Reference parse_capture(const std::string& text) {
  std::istringstream lines(text);
  Reference result{0, {}};
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("#")) continue;
    std::istringstream fields(line);
    std::string keyword;
    std::uint32_t value = 0;
    fields >> keyword >> value;
    if (keyword == "carrier") {
      if (result.carrier_hz != 0) {
        EXPECT_EQ(value, result.carrier_hz) << "a second carrier";
      }
      result.carrier_hz = value;
    } else {
      // A capture starts on a pulse, so an even number of values so far means a pulse is due. The
      // gap between two signals is written as a space and keeps this alternation going.
      EXPECT_EQ(keyword, result.durations.size() % 2 == 0 ? "pulse" : "space") << line;
      result.durations.push_back(value);
    }
  }
  return result;
}

TEST(CaptureEmitterTest, TextIsIrCtlKeywordFormatEndingOnAPulse) {
  const PulsePattern pattern{38029, {4523, 4523, 580, 1687, 580}};
  const auto noon = std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + std::chrono::hours{12};
  const auto text = [&](std::chrono::milliseconds after_noon, bool after_another) {
    std::string out = "kept|";
    append_capture_text(out, pattern, noon + after_noon, after_another);
    return out;
  };

  EXPECT_EQ(text(std::chrono::milliseconds{250}, false),
            "kept|# sent 2024-05-01T12:00:00.250Z\n"
            "carrier 38029\n"
            "pulse 4523\nspace 4523\npulse 580\nspace 1687\npulse 580\n");
  EXPECT_TRUE(text(std::chrono::milliseconds{5}, false)
                  .starts_with("kept|# sent 2024-05-01T12:00:00.005Z\n"));
  EXPECT_TRUE(text(std::chrono::milliseconds{0}, true).starts_with("kept|space 125000\n# sent "));
}

TEST(CaptureEmitterTest, FileHoldsTheCatalogueCodesDurationsAtItsCarrier) {
  const std::string_view code = CodeList::CMD_TV_VOLUME_UP[1];
  const testing::TempDir scratch;
  const auto file = scratch.path() / "capture_known_code.txt";
  RecordingLog log;
  CaptureEmitter emitter(file, log);

  ASSERT_TRUE(emitter.send(*pronto_to_signal(code)));

  const Reference expected = reference(code);
  const Reference captured = parse_capture(read_file(file));
  EXPECT_EQ(captured.carrier_hz, expected.carrier_hz);
  ASSERT_EQ(captured.durations.size(), expected.durations.size());
  for (std::size_t i = 0; i < expected.durations.size(); ++i) {
    // One microsecond of slack, because the two sides calculate and round the durations
    // separately.
    EXPECT_NEAR(captured.durations[i], expected.durations[i], 1) << "duration " << i;
  }
}

TEST(CaptureEmitterTest, LaterSignalsAreAppendedAfterAGap) {
  const testing::TempDir scratch;
  const auto file = scratch.path() / "capture_two_signals.txt";
  RecordingLog log;
  CaptureEmitter emitter(file, log);
  const IrSignal signal{38000, {100, 200, 300, 400}, {}};

  ASSERT_TRUE(emitter.send(signal));
  ASSERT_TRUE(emitter.send(signal));

  const Reference both = parse_capture(read_file(file));
  // The final space of 400 is dropped from each signal, and the gap takes its place between the
  // two. Without it, two pulses would stand side by side.
  EXPECT_EQ(both.durations,
            (std::vector<std::uint32_t>{100, 200, 300, kCaptureGapMicroseconds, 100, 200, 300}));
}

// Sent as 100, 200, 300 and as 500, since the last space is dropped. The differing carriers are
// what forces a new part.
const IrSignal kSamsungLike{38029, {100, 200, 300, 400}, {}};
const IrSignal kRc6Like{36045, {500, 600}, {}};

TEST(CaptureEmitterTest, ASignalAtAnotherCarrierGoesOnInTheNextPart) {
  const testing::TempDir dir;
  const auto file = dir.path() / "ir.txt";
  RecordingLog log;
  const auto part = [&dir](const char* name) {
    return parse_capture(read_file(dir.path() / name));
  };
  const std::vector<std::uint32_t> one{100, 200, 300};
  const std::vector<std::uint32_t> two{100, 200, 300, kCaptureGapMicroseconds, 100, 200, 300};
  {
    CaptureEmitter emitter(file, log);
    // The fourth signal is back at the first carrier but must not return to ir.txt: it opens
    // ir-3.txt, so the parts keep the order of sending.
    for (const IrSignal& signal : {kSamsungLike, kSamsungLike, kRc6Like, kSamsungLike})
      ASSERT_TRUE(emitter.send(signal));
  }
  EXPECT_EQ(part("ir.txt").carrier_hz, 38029u);
  EXPECT_EQ(part("ir.txt").durations, two);
  EXPECT_EQ(part("ir-2.txt").carrier_hz, 36045u);
  EXPECT_EQ(part("ir-2.txt").durations, std::vector<std::uint32_t>{500});
  EXPECT_EQ(part("ir-3.txt").durations, one);

  // The next run goes on in the last part.
  CaptureEmitter restarted(file, log);
  // The emitter was given ir.txt, yet it has to find ir-3.txt as the last part and see that its
  // carrier is the same, so this signal is appended there after a gap. The next one differs and
  // opens ir-4.txt.
  ASSERT_TRUE(restarted.send(kSamsungLike));
  ASSERT_TRUE(restarted.send(kRc6Like));
  EXPECT_EQ(part("ir-3.txt").durations, two);
  EXPECT_EQ(part("ir-4.txt").carrier_hz, 36045u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ir-5.txt"));
}

// Twenty presses of a catalogue key are more pulses and spaces than ir-ctl takes from one file
// (it warns "IR cannot exceed 1024 edges" and sends the first 1023): each part stays within
// them, no signal is split, and a later run counts what the last part already holds.
TEST(CaptureEmitterTest, EveryPartStaysWithinWhatIrCtlSendsWhole) {
  const testing::TempDir dir;
  const auto file = dir.path() / "ir.txt";
  const IrSignal press = *pronto_to_signal(CodeList::CMD_NUM_1[0]);
  // The values that one press adds to a file, without its dropped final space.
  const std::size_t press_values = press.once.size() + press.repeat.size() - 1;
  RecordingLog log;
  {
    CaptureEmitter emitter(file, log);
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(emitter.send(press));
  }
  CaptureEmitter restarted(file, log);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(restarted.send(press));

  std::vector<std::filesystem::path> parts;
  std::size_t total = 0;
  for (int part = 1;; ++part) {
    // The first part keeps the plain name and numbering starts at 2: ir.txt, ir-2.txt, ir-3.txt.
    // The first name not found ends the loop.
    const auto path = dir.path() / (part == 1 ? "ir.txt" : "ir-" + std::to_string(part) + ".txt");
    if (!std::filesystem::exists(path)) break;
    parts.push_back(path);
    const std::size_t values = parse_capture(read_file(path)).durations.size();
    EXPECT_LE(values, kIrCtlMaxValues) << path;
    // n signals of v values with n - 1 gaps make n * (v + 1) - 1 values, so adding 1 must give a
    // multiple of v + 1. With v = 3, two signals make 7 values, and 8 / 4 = 2. A split signal
    // would leave a remainder.
    EXPECT_EQ((values + 1) % (press_values + 1), 0U) << path << ": whole signals and their gaps";
    total += (values + 1) / (press_values + 1);
  }
  EXPECT_EQ(total, 20U);
  EXPECT_GE(parts.size(), 2U);
  const std::vector<std::string> lines = log.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.ends_with("since ir-ctl sends at most 1023 pulses and spaces of a file");
  }));

  // Debian's ir-ctl reads the files it is to send before it opens the device, so with no device
  // a part it takes whole gets no warning.
  const auto ir_ctl = testing_support::find_program("ir-ctl");
  // The checks above have already run by now; without the tool, just the comparison with ir-ctl
  // itself is skipped.
  if (!ir_ctl) GTEST_SKIP() << "v4l-utils' ir-ctl is not installed (scripts/deps)";
  std::string command = testing_support::shell_quoted(ir_ctl->string()) + " --device=" +
                        testing_support::shell_quoted((dir.path() / "no-device").string());
  for (const auto& part : parts)
    command += " --send=" + testing_support::shell_quoted(part.string());
  const testing_support::ProgramRun run = testing_support::run_command(command);
  EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
  // Shows that ir-ctl ran as far as opening the device. Without this, a command that failed
  // earlier would also print no warning and pass.
  EXPECT_NE(run.output.find("cannot open"), std::string::npos) << run.output;
}

TEST(CaptureEmitterTest, AFileRotatedAwayIsStartedAnewAtItsPath) {
  struct Rotation {
    const char* what;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    void (*rotate)(const std::filesystem::path& file, const std::filesystem::path& aside);
  };
  const Rotation rotations[] = {
      {"moved", [](const auto& file, const auto& aside) { std::filesystem::rename(file, aside); }},
      {"removed", [](const auto& file, const auto&) { std::filesystem::remove(file); }},
      {"emptied in place",
       [](const auto& file, const auto&) { std::filesystem::resize_file(file, 0); }},
  };
  for (const Rotation& rotation : rotations) {
    const testing::TempDir dir;
    const auto file = dir.path() / "ir.txt";
    const auto aside = dir.path() / "ir.txt.1";
    RecordingLog log;
    CaptureEmitter emitter(file, log);
    ASSERT_TRUE(emitter.send(kSamsungLike));
    rotation.rotate(file, aside);

    // Sent at another carrier on purpose: an emitter that still went by the old file's carrier
    // would open ir-2.txt instead of starting ir.txt anew.
    ASSERT_TRUE(emitter.send(kRc6Like)) << rotation.what;
    // Starts without the gap, at its own carrier.
    EXPECT_TRUE(read_file(file).starts_with("# sent ")) << rotation.what;
    const Reference now = parse_capture(read_file(file));
    EXPECT_EQ(now.carrier_hz, 36045u) << rotation.what;
    EXPECT_EQ(now.durations, std::vector<std::uint32_t>{500}) << rotation.what;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ir-2.txt")) << rotation.what;
    // Of the three rotations, just "moved" leaves a file here, and it must still hold the first
    // signal alone.
    if (std::filesystem::exists(aside)) {
      EXPECT_EQ(parse_capture(read_file(aside)).durations,
                (std::vector<std::uint32_t>{100, 200, 300}))
          << rotation.what;
    }
  }
}

TEST(CaptureEmitterTest, StreamGetsTheSameText) {
  std::ostringstream stream;
  RecordingLog log;
  CaptureEmitter emitter(stream, log);

  ASSERT_TRUE(emitter.send({38000, {100, 200}, {}}));
  ASSERT_TRUE(emitter.send({38000, {100, 200}, {}}));

  EXPECT_EQ(parse_capture(stream.str()).durations,
            (std::vector<std::uint32_t>{100, kCaptureGapMicroseconds, 100}));
}

TEST(CaptureEmitterTest, UnwritableFileOrRefusedSignalFailsTheSendWithALogLine) {
  RecordingLog log;
  CaptureEmitter missing_dir(std::filesystem::path(::testing::TempDir()) / "no-such-dir" / "ir.txt",
                             log);
  EXPECT_FALSE(missing_dir.send({38000, {100, 200}, {}}));
  EXPECT_TRUE(log.has_error_containing("IR capture: cannot open"));
  EXPECT_TRUE(log.has_error_containing("No such file or directory"));

  std::ostringstream stream;
  CaptureEmitter in_memory(stream, log);
  EXPECT_FALSE(in_memory.send({0, {100, 200}, {}}));
  EXPECT_TRUE(log.has_error_containing("IR capture: signal refused: the signal has no carrier"));
  // A refused signal must leave nothing behind, not even the time line.
  EXPECT_TRUE(stream.str().empty());

  // Puts the caller's stream into a failed state, so that a valid signal fails at the write.
  stream.setstate(std::ios::badbit);
  EXPECT_FALSE(in_memory.send({38000, {100, 200}, {}}));
  EXPECT_TRUE(log.has_error_containing("cannot write to the capture stream"));
}

}  // namespace
}  // namespace tvremote
