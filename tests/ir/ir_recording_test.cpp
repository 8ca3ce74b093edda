/*
 * Covers the path from recorded text to a report that names catalogue keys. read_recording, or a
 * RecordingStream fed in pieces, splits the text into signals at gaps, and report_recording then
 * decodes each signal and looks up the entries that carry its frame. The report tests take real
 * catalogue frames, print them as receiver text with ir_ctl_line and read them back, so expected
 * line numbers follow from two lines per signal. A carrier line stays in force for later signals
 * until another replaces it.
 */
#include "ir/ir_recording.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ir/catalogue_entries.hpp"
#include "ir/code_list.hpp"
#include "ir/recording_report.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using Durations = std::vector<std::uint32_t>;

// Holds the fields of a RecordedSignal that the tables compare, in an order that suits brace
// lists. A carrier of 0 means the text reported none.
struct Signal {
  std::size_t first_line;
  std::size_t last_line;
  std::uint32_t carrier_hz;
  Durations durations;
};

std::vector<Signal> read(const std::string& text) {
  const auto signals = read_recording(text);
  if (!signals) {
    // A refused text is recorded as a failure and gives an empty list, so the caller goes on to
    // its next case.
    ADD_FAILURE() << signals.error();
    return {};
  }
  std::vector<Signal> simple;
  for (const RecordedSignal& s : *signals) {
    simple.push_back({s.first_line, s.last_line, s.carrier_hz, s.durations});
  }
  return simple;
}

void expect_signals(const std::vector<Signal>& actual, const std::vector<Signal>& expected) {
  // The lengths must match before the loop indexes both lists. A fatal failure leaves only this
  // helper, so the caller's remaining cases still run.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE("signal " + std::to_string(i + 1));
    EXPECT_EQ(actual[i].first_line, expected[i].first_line);
    EXPECT_EQ(actual[i].last_line, expected[i].last_line);
    EXPECT_EQ(actual[i].carrier_hz, expected[i].carrier_hz);
    EXPECT_EQ(actual[i].durations, expected[i].durations);
  }
}

// Each expected signal begins with a pulse and ends with a space. That last space is the recorded
// gap or timeout, or kSignalGapUs where the text ends or a second pulse follows directly.
TEST(IrRecording, ReadsEachReceiverFormatAndSplitsAtGaps) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<Signal> signals;
  };
  // The line range runs from the first pulse to the line that closes the signal, so a timeout
  // comment counts but a carrier line before it does not. Spaces in a row add up: 300 + 150 gives
  // 450 inside a signal, and 10000 + 15000 gives a gap of 25000. A space before the first pulse is
  // dropped, and a final space of 1000 is recorded as kSignalGapUs because the text ends there.
  const Case cases[] = {
      {"ir-ctl values, one message a line, each closed by its timeout comment",
       "+900 -450 +560\n# timeout 125000\n+900 -450 +600 -25000\n",
       {{1, 2, 0, {900, 450, 560, 125000}}, {3, 3, 0, {900, 450, 600, 25000}}}},
      {"bare numbers alternate from a pulse; signs may be mixed in",
       "900 450 +560 1000 560\n",
       {{1, 1, 0, {900, 450, 560, 1000, 560, kSignalGapUs}}}},
      {"ir-ctl --mode2 keywords with a carrier report and timeouts",
       "carrier 38000\npulse 900\nspace 450\npulse 560\ntimeout 30000\n"
       "pulse 800\nspace 400\npulse 500\ntimeout 30000\n",
       {{2, 5, 38000, {900, 450, 560, 30000}}, {6, 9, 38000, {800, 400, 500, 30000}}}},
      {"mode2 with its notes and its first long space",
       "Using driver default on device /dev/lirc0\nTrying device: /dev/lirc0\n"
       "Using device: /dev/lirc0\nWarning: Running as root.\nspace 16777215\n"
       "pulse 900\nspace 450\npulse 560\nspace 47000\npulse 900\nspace 450\npulse 560\n",
       {{6, 9, 0, {900, 450, 560, 47000}}, {10, 12, 0, {900, 450, 560, kSignalGapUs}}}},
      {"the app's capture file: a 125 ms space between sends, each with its carrier",
       "# sent 2024-01-01T00:00:00.000Z\ncarrier 38029\npulse 900\nspace 450\npulse 560\n"
       "space 125000\n# sent 2024-01-01T00:00:01.000Z\ncarrier 36045\npulse 2667\nspace 889\n"
       "pulse 444\n",
       {{3, 6, 38029, {900, 450, 560, 125000}}, {9, 11, 36045, {2667, 889, 444, kSignalGapUs}}}},
      {"spaces in a row are one space, which may make a gap",
       "pulse 900\nspace 300\nspace 150\npulse 560\nspace 10000\nspace 15000\npulse 560\n",
       {{1, 6, 0, {900, 450, 560, 25000}}, {7, 7, 0, {560, kSignalGapUs}}}},
      {"a pulse right after a pulse: the receiver stopped between them",
       "+900 -450 +560\n+900 -450 +600\n",
       {{1, 1, 0, {900, 450, 560, kSignalGapUs}}, {2, 2, 0, {900, 450, 600, kSignalGapUs}}}},
      {"ir-ctl's timeout comment with the carrier it measured",
       "+900 -450 +560 # carrier 38000Hz, timeout 125000\n+900 -450 +600 -30000\n",
       {{1, 1, 38000, {900, 450, 560, 125000}}, {2, 2, 38000, {900, 450, 600, 30000}}}},
      {"a space just short of a gap stays inside the signal, and the end of the text is a gap",
       "+900 -19999 +560 -1000\n",
       {{1, 1, 0, {900, 19999, 560, kSignalGapUs}}}},
      {"blank lines, CR line ends and comments after values",
       "\r\n+900 -450 # leader\r\n\n+560\r\n",
       {{2, 4, 0, {900, 450, 560, kSignalGapUs}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_signals(read(c.text), c.signals);
  }
}

TEST(IrRecording, RefusesWhatIsNotARecordingAndNamesTheLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  // 4294967296 is 2^32, one more than a 32-bit duration can hold. The text with control characters
  // passes its length of 15, since the zero byte inside it would otherwise end the string early;
  // the count stops before the final line end.
  const Case cases[] = {
      {"pulse 900\nspace 450\npluse 560\n", "line 3: \"pluse\" is not a number"},
      {"+900 -45x0\n", "line 1: \"-45x0\" is not a number"},
      {"pulse 900\n+4294967296\n", "line 2: \"+4294967296\" is out of range"},
      {"+900 -0\n", "line 1: \"-0\" is 0"},
      {"pulse\n", "line 1: \"pulse\" takes one number"},
      {"space 450 560\n", "line 1: \"space\" takes one number"},
      {"carrier 38k\n", "line 1: \"38k\" is not a number"},
      {"+ 900\n", "line 1: \"+\" is not a number"},
      {"scancode nec:0x1234\n", "line 1: \"scancode\" is not a number"},
      // A file's bytes never reach the terminal as control characters.
      {std::string("pulse 9\x1b[2J\0x\xc3\xa9\n", 15),
       "line 1: \"9\\x1B[2J\\x00x\\xC3\\xA9\" is not a number"},
      {"", "no pulse in the text"},
      {"# only a comment\nspace 16777215\n", "no pulse in the text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto signals = read_recording(c.text);
    // Fatal, because the error text below exists only for a refused recording.
    ASSERT_FALSE(signals);
    EXPECT_THAT(signals.error(), HasSubstr(c.message));
  }
}

TEST(IrRecording, AStreamSplitAnywhereReadsAsTheWholeText) {
  // Mixes the keyword and signed forms, a timeout comment, a gap and two pulses in a row, and ends
  // without a line end, so the last line is complete only once finish_text is called.
  const std::string text =
      "carrier 38000\npulse 900\nspace 450\n+560 -560 +560\n# timeout 125000\n+900 -25000\n"
      "pulse 300\npulse 400";
  const auto whole = read_recording(text);
  ASSERT_TRUE(whole) << whole.error();
  // These sizes cut at different places, including inside words, numbers and the comment; a size
  // of 1 cuts between all characters.
  for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    RecordingStream stream;
    for (std::size_t at = 0; at < text.size(); at += piece) {
      // An empty string means no error. substr shortens the last piece where the text runs out.
      ASSERT_EQ(stream.feed_text(std::string_view(text).substr(at, piece)), "");
    }
    // Must come before take_signals: it closes the unfinished last line and the signal still open.
    ASSERT_EQ(stream.finish_text(), "");
    EXPECT_EQ(stream.take_signals(), *whole);
  }
}

TEST(IrRecording, ALineLongerThanABoundIsRefusedAsItArrives) {
  RecordingStream stream;
  ASSERT_EQ(stream.feed_text("pulse 900\n"), "");
  const std::string piece(kMaxRecordingLineBytes / 2 + 1, ' ');
  ASSERT_EQ(stream.feed_text(piece), "");
  EXPECT_THAT(stream.feed_text(piece), HasSubstr("line 2: longer than"));
}

// A recording as ir-ctl prints it: one "+N -N" line per signal, closed by its timeout.
std::string ir_ctl_line(const Durations& sent) {
  std::string text;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    text += (i % 2 == 0 ? "+" : "-") + std::to_string(sent[i]) + " ";
  }
  return text + "\n# timeout 125000\n";
}

// A key can have an entry for each model, so both are needed to pick one. The result refers to the
// catalogue's own element, and a missing entry throws, which fails the calling test.
const CatalogueEntry& entry(std::string_view key, int model) {
  for (const CatalogueEntry& e : catalogue_entries()) {
    if (e.key == key && e.model == model) return e;
  }
  throw std::logic_error("no catalogue entry " + std::string(key));
}

std::string report_of(const std::string& text) {
  const auto signals = read_recording(text);
  return signals ? report_recording(*signals).text : "error: " + signals.error();
}

// The frame of an entry as a receiver records it, without the repeat pairs some entries add.
Durations frame_of(std::string_view key, int model) {
  const IrSignal& signal = entry(key, model).signal;
  // Prefers the once sequence, as the decoder does, and takes the repeat sequence for entries that
  // have only that.
  Durations frame = signal.once.empty() ? signal.repeat : signal.once;
  frame.pop_back();  // the lead-out: the receiver's timeout stands for it
  return frame;
}

TEST(RecordingReport, NamesTheEntriesThatCarryEachRecordedFrame) {
  // The power key of a TV's own remote: both models carry its frame.
  EXPECT_EQ(report_of(ir_ctl_line(frame_of("CMD_TV_POWER_TOGGLE", 1))),
            "signal 1, lines 1-2: samsung32 device=07 command=02\n"
            "  CMD_TV_POWER_TOGGLE models 1 and 2\n");

  // RC6 entries differ between the models by one bit, so the recording picks the model.
  EXPECT_EQ(report_of(ir_ctl_line(frame_of("CMD_TV_ACT", 2))),
            "signal 1, lines 1-2: rc6-6-32 information=80 41 A7 66\n"
            "  CMD_TV_ACT model 2\n");

  // Keys that share a frame are all named; a held key refers back instead of repeating them;
  // noise between presses and a frame that no entry carries are said to be so.
  const Durations menu_home = frame_of("CMD_TV_MENU_HOME", 1);
  Durations other_device = menu_home;
  constexpr std::size_t kFirstBitSpace = 3;
  // Bit 3 of device 07 is a 0: its space on bit 0 of both device bytes makes the device 06.
  for (std::size_t bit : {0U, 8U}) {
    // Copying a space from the same frame keeps the catalogue's own timing. Both device bytes must
    // change alike, or the decoder refuses the frame because the two differ.
    other_device[kFirstBitSpace + 2 * bit] = menu_home[kFirstBitSpace + 2 * 3];
  }
  const std::string report =
      report_of("carrier 38381\n" + ir_ctl_line(menu_home) + ir_ctl_line(menu_home) +
                ir_ctl_line({300, 300, 300}) + ir_ctl_line(other_device));
  EXPECT_THAT(report, HasSubstr("signal 1, lines 2-3, carrier 38381 Hz: samsung32 device=07 "
                                "command=79\n"));
  // Checks each name by itself, so the order in which the report lists them is left open.
  for (const char* key : {"CMD_TV_CONTENT", "CMD_TV_MENU_HOME", "CMD_TV_HUB"}) {
    EXPECT_THAT(report, HasSubstr(std::string("  ") + key + " models 1 and 2\n"));
  }
  // One unbroken text across two signals, which shows that no key names are listed between them.
  EXPECT_THAT(report, HasSubstr("signal 2, lines 4-5, carrier 38381 Hz: samsung32 device=07 "
                                "command=79, as signal 1\n"
                                "signal 3, lines 6-7, carrier 38381 Hz: not decoded: "));
  EXPECT_THAT(report, HasSubstr("signal 4, lines 8-9, carrier 38381 Hz: samsung32 device=06 "
                                "command=79\n  no catalogue entry carries this frame\n"));
}

TEST(RecordingReport, NamesARepeatBurstAfterTheFrameItRepeats) {
  // LINE_IN's entries send three short repeat pairs after the frame, as a held key does.
  const IrSignal& line_in = entry("CMD_TV_LINE_IN", 1).signal;
  // Three pairs, so dropping the last space below leaves five durations that end on a pulse, as
  // ir_ctl_line needs.
  ASSERT_EQ(line_in.repeat.size(), 6u);
  Durations burst = line_in.repeat;
  burst.pop_back();
  const std::string report = report_of(ir_ctl_line(frame_of("CMD_TV_LINE_IN", 1)) +
                                       ir_ctl_line(burst) + ir_ctl_line(burst));
  // The second burst also refers to signal 1 and not to the burst before it, so a key held for
  // long still points to its frame.
  EXPECT_THAT(report, HasSubstr("  CMD_TV_LINE_IN models 1 and 2\n"
                                "signal 2, lines 3-4: repeat of signal 1 (samsung32 device=07 "
                                "command=01)\n"
                                "signal 3, lines 5-6: repeat of signal 1 (samsung32 device=07 "
                                "command=01)\n"));
  // With no frame before it, a burst says what it is not.
  EXPECT_THAT(report_of(ir_ctl_line(burst)), HasSubstr("signal 1, lines 1-2: not decoded: "));
}

TEST(RecordingReport, SaysWhetherAnySignalDecoded) {
  // Three durations form a valid recording but no frame, so reading succeeds while decoding does
  // not.
  const auto noise = read_recording("+300 -300 +300\n");
  ASSERT_TRUE(noise);
  EXPECT_FALSE(report_recording(*noise).any_decoded);
  const auto power = read_recording(ir_ctl_line(frame_of("CMD_TV_POWER_TOGGLE", 1)));
  ASSERT_TRUE(power);
  EXPECT_TRUE(report_recording(*power).any_decoded);
}

}  // namespace
}  // namespace tvremote
