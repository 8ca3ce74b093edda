/*
 * Tests both directions between Pronto hexadecimal text and an IrSignal. parse_pronto checks the
 * text and splits it into a carrier word and the once and repeat sequences, still counted in
 * carrier periods; pronto_to_signal goes on to Hz and µs; pronto_text_of turns a signal back into
 * text. Four header words come first: the format, the carrier word and the numbers of once and
 * repeat pairs.
 */
#include "ir/pronto.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace tvremote {
namespace {

using ::testing::HasSubstr;

TEST(Pronto, ParsesHeaderOnceAndRepeatPairsInEitherCase) {
  // The counts are pairs, so 0001 and 0001 claim two words each from the four that follow the
  // header.
  const auto code = parse_pronto("0000 006d 0001 0001 00AB 00ab 0015 0E6e");
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(code->carrier_word, 0x006D);
  EXPECT_EQ(code->once, (std::vector<std::uint16_t>{0x00AB, 0x00AB}));
  EXPECT_EQ(code->repeat, (std::vector<std::uint16_t>{0x0015, 0x0E6E}));
}

TEST(Pronto, ConvertsToCarrierHzAndRoundedMicroseconds) {
  struct Case {
    std::string text;
    IrSignal signal;
  };
  // One carrier period is the carrier word times 0.241246 µs, so 006D (109) gives 26.2958 µs and
  // 38029 Hz, and 00AB (171) lasts 4497 µs. The longest word, FFFF, shows that durations come from
  // the carrier word and not from the rounded Hz: 65535 periods give 1723296 µs, where 38029 Hz
  // would give 1723290.
  const Case cases[] = {
      {"0000 006D 0000 0002 00AB 0015 0E6E FFFF", {38029, {}, {4497, 552, 97137, 1723296}}},
      {"0000 006C 0001 0000 00AB 0015", {38381, {4455, 547}, {}}},
      {"0000 0073 0001 0001 00AB 0015 0015 0E6E", {36045, {4744, 583}, {583, 102484}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto signal = pronto_to_signal(c.text);
    ASSERT_TRUE(signal) << signal.error();
    EXPECT_EQ(*signal, c.signal);
  }
}

TEST(Pronto, MalformedTextsSayWhatIsWrong) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Words are counted from 1, and a very long word is cut to 16 digits in the message. The
  // expected length is 4 + 2 × (once + repeat): 0 and 2 pairs need 8 words, while FFFF and FFFF
  // need 262144, more than 16 bits can hold.
  const Case cases[] = {
      {"", "the text is empty"},
      {" 0000 006D 0000 0001 0010 0010", "the text begins with a blank"},
      {"0000 006D 0000 0001 0010 0010 ", "the text ends with a blank after word 6"},
      {"0000  006D 0000 0001 0010 0010", "two blanks after word 1"},
      {"0000\t006D 0000 0001 0010 0010", "word 1 \"0000\\x09006D\": '\\x09' is not a hexadecimal"},
      {"0000 006D 0000 0001 0010 0010\n", "word 6 \"0010\\x0A\": '\\x0A' is not a hexadecimal"},
      {"0000 006D 0000 0001 0010 001G", "word 6 \"001G\": 'G' is not a hexadecimal digit"},
      {"0000 006D 0000 0001 0010 00\xC3\xA9", "word 6 \"00\\xC3\\xA9\": '\\xC3' is not"},
      {"0000 06D 0000 0001 0010 0010", "word 2 \"06D\" has 3 digits; expected exactly four"},
      {"0000 006D0 0000 0001 0010 0010", "word 2 \"006D0\" has 5 digits"},
      {"0000 " + std::string(40, '0'), "word 2 \"0000000000000000...\" has 40 digits"},
      {"0000", "only 1 word; a Pronto code begins with four header words"},
      {"0000 006D 0000", "only 3 words; a Pronto code begins with four header words"},
      {"0100 006D 0000 0001 0010 0010", "word 1 is 0100; expected 0000"},
      {"0000 0000 0000 0001 0010 0010", "word 2, the carrier word, is 0000"},
      {"0000 006D 0000 0000", "words 3 and 4 count no burst pairs"},
      {"0000 006D 0000 0002 0010 0010",
       "count 0 once and 2 repeat pairs, which take 8 words; the text has 6"},
      {"0000 006D 0001 0000 0010 0010 0010", "which take 6 words; the text has 7"},
      {"0000 006D FFFF FFFF 0010 0010", "which take 262144 words; the text has 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto code = parse_pronto(c.text);
    ASSERT_FALSE(code);
    EXPECT_THAT(code.error(), HasSubstr(c.message));
    // The conversion must refuse the same texts with the same message as the parser.
    const auto signal = pronto_to_signal(c.text);
    ASSERT_FALSE(signal);
    EXPECT_EQ(signal.error(), code.error());
  }
}

}  // namespace
}  // namespace tvremote

namespace tvremote {
namespace {

// Durations are divided by the period of the rounded carrier word, not of the requested carrier.
// At 36000 Hz the word is 0073 (115), a period of 27.743 µs, so 20000 µs is 721 periods, or 02D1;
// the exact carrier would give 720.
TEST(Pronto, ASignalWritesAsTheTextThatReadsBackToIt) {
  // Every catalogue-like duration is a whole number of periods, so it comes back exactly.
  const IrSignal code = *pronto_to_signal("0000 006D 0002 0001 00AC 00AB 0015 0689 0015 0040");
  EXPECT_EQ(*pronto_text_of(code), "0000 006D 0002 0001 00AC 00AB 0015 0689 0015 0040");
  // Others round to the nearest period, and the carrier to the nearest carrier word.
  EXPECT_EQ(*pronto_text_of(IrSignal{36'000, {2664, 888, 444, 20'000}, {}}),
            "0000 0073 0002 0000 0060 0020 0010 02D1");
  // At about 26.3 µs a period, 1 and 5 µs both round to 0 and are raised to 1.
  EXPECT_EQ(*pronto_text_of(IrSignal{38'000, {1, 5}, {}}), "0000 006D 0001 0000 0001 0001")
      << "no duration shorter than a period";

  // A carrier of 10 Hz would need a word of about 414500, and 2000000 µs is about 76000 periods;
  // both exceed the 65535 that four digits can hold. A single duration is refused because Pronto
  // counts pairs.
  const std::pair<IrSignal, std::string> refused[] = {
      {IrSignal{0, {560, 560}, {}}, "no carrier"},
      {IrSignal{10, {560, 560}, {}}, "outside what a Pronto code can say"},
      {IrSignal{38'000, {560}, {}}, "a sequence of 1 durations"},
      {IrSignal{38'000, {560, 2'000'000}, {}}, "longer than a Pronto word can count"},
  };
  for (const auto& [signal, why] : refused) {
    EXPECT_THAT(pronto_text_of(signal).error(), ::testing::HasSubstr(why)) << why;
  }
}

}  // namespace
}  // namespace tvremote
