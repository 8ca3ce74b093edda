/*
 * Tests the Pronto texts of CodeList against a table of expectations, kKeyRows. The main test
 * walks the catalogue fields and the rows in step and hands each text to expect_entry, which
 * parses and decodes it, compares the frame, and then checks how the text is written: letter case,
 * pair counts, length and, for a timing set, the duration words. Further tests count entries by
 * kind, compare the two models' texts, and pin exact texts, lead-outs and lookup by name. Rows and
 * fields are matched by index, so both must keep the same order.
 */
#include "ir/code_list.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ir/code_list_expectations.hpp"
#include "ir/ir_decode.hpp"
#include "ir/pronto.hpp"

namespace tvremote {
namespace {

using catalogue_test::Case;
using catalogue_test::Kind;
using catalogue_test::kKeyRows;
using catalogue_test::kSetLooks;
using catalogue_test::Layout;
using catalogue_test::SetDurations;
using catalogue_test::Want;

// A word takes four digits and a space, with no space after the last. Four header words and 34
// pairs make 72 words, so 72 * 5 - 1 = 359 characters; three more pairs make 78 words and 389
// characters.
constexpr std::size_t kSamsungFrameChars = 359;    // 34 pairs
constexpr std::size_t kSamsungRepeatsChars = 389;  // 34 once and 3 repeat pairs

// Gives the third and fourth words of a text, the pair counts of the once and the repeat sequence.
// They are hexadecimal: 0022 is 34 pairs, a whole Samsung frame. The layouts differ in which
// sequence holds the frame, and only kOnceRepeat fills both.
std::string_view pair_counts(Layout layout) {
  switch (layout) {
    case Layout::kRepeat:
      return "0000 0022";
    case Layout::kOnce:
      return "0022 0000";
    case Layout::kOnceRepeat:
      return "0022 0003";
  }
  // Reached only by a value that the switch does not name; the result then equals no
  // nine-character slice of a header.
  return "";
}

::testing::AssertionResult has_case(std::string_view text, Case letter_case) {
  // The search is for letters of the wrong case, not of the right one, so a part made of digits
  // alone fits either case.
  auto has_any = [](std::string_view part, std::string_view letters) {
    return part.find_first_of(letters) != std::string_view::npos;
  };
  constexpr std::string_view kLower = "abcdef";
  constexpr std::string_view kUpper = "ABCDEF";
  bool fits = false;
  switch (letter_case) {
    case Case::kUpper:
      fits = !has_any(text, kLower);
      break;
    case Case::kLower:
      fits = !has_any(text, kUpper);
      break;
    case Case::kUpperCarrier:
      // Characters 5 to 8 are the carrier word and those from 20 on are the durations, so 006D
      // followed by 00ad fits. The pair counts between them are not looked at. substr throws when
      // its start lies past the end of the text; expect_entry gets here after the text has parsed
      // and decoded.
      fits = !has_any(text.substr(5, 4), kLower) && !has_any(text.substr(20), kUpper);
      break;
  }
  if (fits) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "wrong letter case in " << text;
}

// Builds the frame that an entry must decode to. Any kind but kRc6 counts as Samsung32, irregular
// texts included: their durations are uneven, but the frame they carry is an ordinary one.
IrFrame frame_of(const Want& want) {
  if (want.kind == Kind::kRc6) {
    // The model bit is the top bit of the third byte: 0x27 when it is clear, 0x27 | 0x80 = 0xA7
    // when it is set. The shift works on int, hence the cast back to eight bits.
    const auto third = static_cast<std::uint8_t>(0x27 | (want.model_bit << 7));
    return Rc6Mode6Frame{{0x80, 0x41, third, want.command}};
  }
  return Samsung32Frame{want.device, want.command};
}

// The words a timing set gives a frame of `want`'s device and command, from the leader to the
// lead-out, then the three repeat pairs of the kOnceRepeat layout.
std::vector<std::uint16_t> set_words(const Want& want) {
  // timing_set counts from 1, the array from 0. A value of 0 would wrap to a huge index, which
  // at() answers with an exception instead of a stray read.
  const SetDurations& set = kSetLooks.at(static_cast<std::size_t>(want.timing_set - 1)).durations;
  std::vector<std::uint16_t> words{set.leader_mark, set.leader_space};
  const std::uint8_t complement = static_cast<std::uint8_t>(~want.command);
  // The device goes out twice, then the command and its complement, lowest bit first. Device 0x07
  // gives three ones and five zeros; command 0x02 gives a zero, a one and six zeros, and its
  // complement 0xFD a one, a zero and six ones. With the leader and the closing pair that makes 2
  // + 64 + 2 = 68 words, or 34 pairs.
  for (std::uint8_t byte : {want.device, want.device, want.command, complement}) {
    for (int bit = 0; bit < 8; ++bit) {
      words.push_back(set.bit_mark);
      // The mark is the same for both bit values; the length of the space after it carries the
      // bit.
      words.push_back(((byte >> bit) & 1) != 0 ? set.one_space : set.zero_space);
    }
  }
  words.insert(words.end(), {set.bit_mark, set.lead_out});
  if (want.layout == Layout::kOnceRepeat) {
    words.insert(words.end(), {set.leader_mark, set.leader_space, set.bit_mark, set.bit_mark,
                               set.bit_mark, 0x0E6E});
  }
  return words;
}

// Checks what a text decodes to and how it is written. A failed ASSERT returns from this function
// alone, so the calling test goes on with its next entry.
void expect_entry(std::string_view text, const Want& want) {
  const auto code = parse_pronto(text);
  ASSERT_TRUE(code) << code.error();
  const auto frame = decode_ir_signal(to_signal(*code));
  ASSERT_TRUE(frame) << frame.error();
  EXPECT_EQ(describe_frame(*frame), describe_frame(frame_of(want)));
  EXPECT_EQ(code->carrier_word, want.carrier_word);
  EXPECT_TRUE(has_case(text, want.letter_case));
  if (want.kind == Kind::kRc6) {
    // An RC6 text keeps its frame in the repeat sequence, with a once count of 0000. The length
    // has to agree with the pairs found: 32 pairs give (4 + 64) * 5 - 1 = 339 characters, 31 pairs
    // give 329. The Samsung checks further down do not apply, hence the early return.
    const std::size_t pairs = code->repeat.size() / 2;
    EXPECT_TRUE(pairs == 31 || pairs == 32) << pairs << " pairs";
    EXPECT_EQ(text.substr(10, 4), "0000");
    EXPECT_EQ(text.size(), (4 + 2 * pairs) * 5 - 1);
    return;
  }
  EXPECT_EQ(text.substr(10, 9), pair_counts(want.layout));
  if (want.kind == Kind::kTimingSet) {
    // The layout decides which sequence holds the frame, so the two are joined, once before
    // repeat, and compared as a single run. Irregular texts skip this step, as no timing set
    // describes their durations.
    std::vector<std::uint16_t> words = code->once;
    words.insert(words.end(), code->repeat.begin(), code->repeat.end());
    EXPECT_EQ(words, set_words(want));
  }
  // Ties the text to single spaces and nothing after the last word, whatever the parser tolerates.
  EXPECT_EQ(text.size(),
            want.layout == Layout::kOnceRepeat ? kSamsungRepeatsChars : kSamsungFrameChars);
}

TEST(CodeList, EveryEntryDecodesToTheFrameOfItsKeyAndModel) {
  const auto fields = CodeList::fields();
  // Fatal, since the loop uses the same index for both tables.
  ASSERT_EQ(fields.size(), kKeyRows.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& row = kKeyRows[i];
    const CodeField& field = fields[i];
    SCOPED_TRACE(std::string(row.key));
    EXPECT_EQ(field.name, row.key) << "field order";
    // Fatal as well: codes[1] and *row.model2 below are valid only when both sides agree that
    // there is a second model.
    ASSERT_EQ(field.codes.size(), row.model2 ? 2U : 1U);
    {
      SCOPED_TRACE("model 1");
      expect_entry(field.codes[0], row.model1);
    }
    if (row.model2) {
      SCOPED_TRACE("model 2");
      expect_entry(field.codes[1], *row.model2);
    }
  }
}

// Counts entries by the kind their row gives, so that a row moved from kTimingSet to kIrregular is
// noticed; the move would exempt its durations from the comparison in expect_entry. The three
// totals add up to 355 + 10 + 57 = 422.
TEST(CodeList, EntriesOfEachKindAddUp) {
  std::size_t timing_set_entries = 0;
  std::size_t rc6 = 0;
  // String views compare by content, so a text shared by several keys is held once: the 57
  // irregular entries come down to 30 texts.
  std::set<std::string_view> irregular_texts;
  std::size_t irregular = 0;
  for (std::size_t i = 0; i < kKeyRows.size(); ++i) {
    const auto& row = kKeyRows[i];
    const auto codes = CodeList::fields()[i].codes;
    for (std::size_t model = 0; model < codes.size(); ++model) {
      const Want& want = model == 0 ? row.model1 : *row.model2;
      if (want.kind == Kind::kTimingSet) ++timing_set_entries;
      if (want.kind == Kind::kRc6) ++rc6;
      if (want.kind == Kind::kIrregular) {
        ++irregular;
        irregular_texts.insert(codes[model]);
      }
    }
  }
  EXPECT_EQ(timing_set_entries, 355U);
  EXPECT_EQ(rc6, 10U);
  EXPECT_EQ(irregular, 57U);
  EXPECT_EQ(irregular_texts.size(), 30U);
}

// Checks the same_text flag in both directions, so a flag that no longer fits its texts fails
// either way. Keys with one entry have nothing to compare and stay out of the count.
TEST(CodeList, SameTextKeysHoldOneTextAndTheOthersDiffer) {
  std::size_t same_text_keys = 0;
  for (std::size_t i = 0; i < kKeyRows.size(); ++i) {
    const auto& row = kKeyRows[i];
    const auto codes = CodeList::fields()[i].codes;
    SCOPED_TRACE(std::string(row.key));
    if (codes.size() != 2) continue;
    if (row.same_text) {
      ++same_text_keys;
      EXPECT_EQ(codes[0], codes[1]);
    } else {
      EXPECT_NE(codes[0], codes[1]);
    }
  }
  EXPECT_EQ(same_text_keys, 175U);
}

// A text to be kept character for character. The model is 1 or 2, not an index, so model 2 is
// found at codes[1].
struct QuotedText {
  std::string_view key;
  int model;
  std::string_view text;
};

// clang-format off
constexpr QuotedText kQuotedTexts[] = {
    {"CMD_TV_POWER_TOGGLE", 1,
     "0000 006d 0022 0003 00a9 00a8 0015 003f 0015 003f 0015 003f 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 003f 0015 003f 0015 003f 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 003f 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0040 0015 0015 0015 003f 0015 003f 0015 003f 0015 003f 0015 003f 0015 003f 0015 0702 00a9 00a8 0015 0015 0015 0e6e"},
    {"CMD_TV_CHANNEL_UP", 1,
     "0000 006d 0022 0003 00a9 00a8 0015 003f 0015 003f 0015 003f 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 003f 0015 003f 0015 003f 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 003f 0015 0015 0015 0015 0015 003f 0015 0015 0015 0015 0015 0015 0015 003f 0015 0015 0015 003f 0015 003f 0015 0015 0015 0040 0015 003f 0015 003f 0015 0702 00a9 00a8 0015 0015 0015 0e6e"},
    {"CMD_TV_RED_A", 2,
     "0000 006D 0000 0022 00A9 00AA 0015 0040 0015 0040 0015 0040 0015 0016 0016 0015 0015 0015 0015 0016 0015 0016 0015 0040 0015 0040 0015 0040 0016 0015 0015 0015 0015 0016 0016 0015 0015 0015 0015 0015 0015 0016 0015 0040 0015 0040 0016 0015 0015 0040 0015 0040 0015 0015 0015 0040 0015 0040 0015 0015 0015 0015 0016 0040 0016 0015 0015 0015 0015 0040 0015 06E3"},
    {"CMD_TV_GREEN_B", 2,
     "0000 006D 0000 0022 00AA 00AA 0015 0040 0015 0040 0016 0040 0016 0015 0015 0015 0015 0016 0015 0016 0015 0015 0015 0040 0015 0040 0015 0040 0015 0015 0015 0016 0016 0015 0015 0015 0015 0015 0015 0016 0015 0015 0015 0040 0015 0015 0015 0040 0015 0016 0016 0015 0015 0015 0015 0040 0015 0040 0015 0015 0015 0040 0015 0016 0016 0040 0015 0040 0015 0040 0015 06E3"},
    {"CMD_TV_YELLOW_C", 2,
     "0000 006D 0000 0022 00AA 00AA 0015 0040 0015 0040 0015 0040 0015 0015 0015 0016 0015 0016 0015 0015 0015 0015 0015 0040 0015 0040 0015 0040 0015 0016 0016 0015 0015 0015 0015 0015 0015 0016 0015 0040 0015 0015 0015 0040 0015 0015 0015 0040 0015 0016 0015 0016 0015 0015 0015 0015 0015 0040 0015 0015 0016 0040 0016 0015 0015 0040 0015 0040 0015 0040 0015 06E3"},
    {"CMD_TV_BLUE_D", 2,
     "0000 006D 0000 0022 00AA 00A9 0016 0040 0016 0040 0016 0040 0015 0016 0015 0015 0015 0015 0015 0016 0015 0015 0015 0040 0015 0040 0015 0040 0015 0015 0015 0015 0015 0016 0015 0015 0015 0015 0015 0015 0016 0040 0016 0040 0016 0015 0015 0040 0015 0015 0015 0015 0015 0016 0015 0040 0016 0015 0015 0015 0015 0040 0015 0016 0015 0040 0015 0040 0015 0040 0015 06E2"},
    {"CMD_TV_CHANNEL_LIST", 1,
     "0000 006D 0000 0022 00AC 00AC 0013 0040 0013 0040 0013 0040 0013 0018 0013 0013 0013 0013 0013 0013 0013 0018 0013 0040 0013 0040 0013 0040 0013 0018 0013 0013 0013 0013 0013 0013 0013 0018 0013 0040 0013 0040 0013 0013 0013 0040 0013 0013 0013 0040 0013 0040 0013 0018 0013 0013 0013 0013 0013 0040 0013 0018 0013 0040 0013 0013 0013 0013 0013 0040 0013 0701"},
    {"CMD_TV_CHANNEL_LIST", 2,
     "0000 006D 0000 0022 00AC 00AC 0013 0040 0013 0040 0013 0040 0013 0018 0013 0013 0013 0013 0013 0013 0013 0018 0013 0040 0013 0040 0013 0040 0013 0018 0013 0013 0013 0013 0013 0013 0013 0018 0013 0040 0013 0040 0013 0013 0013 0040 0013 0013 0013 0040 0013 0040 0013 0018 0013 0013 0013 0013 0013 0040 0013 0018 0013 0040 0013 0013 0013 0013 0013 0040 0013 0701"},
    {"CMD_TV_FAVORITE", 1,
     "0000 006D 0000 0022 00AC 00AC 0013 0040 0013 0040 0013 0040 0013 0018 0013 0013 0013 0013 0013 0013 0013 0018 0013 0040 0013 0040 0013 0040 0013 0018 0013 0013 0013 0013 0013 0013 0013 0018 0013 0013 0013 0013 0013 0040 0013 0018 0013 0013 0013 0013 0013 0040 0013 0018 0013 0040 0013 0040 0013 0013 0013 0040 0013 0040 0013 0040 0013 0013 0013 0040 0013 0701"},
    {"CMD_TV_FAVORITE", 2,
     "0000 006D 0000 0022 00AC 00AC 0013 0040 0013 0040 0013 0040 0013 0018 0013 0013 0013 0013 0013 0013 0013 0018 0013 0040 0013 0040 0013 0040 0013 0018 0013 0013 0013 0013 0013 0013 0013 0018 0013 0013 0013 0013 0013 0040 0013 0018 0013 0013 0013 0013 0013 0040 0013 0018 0013 0040 0013 0040 0013 0013 0013 0040 0013 0040 0013 0040 0013 0013 0013 0040 0013 0701"},
    {"CMD_TV_GUIDE", 2,
     "0000 006D 0000 0022 00AA 00AB 0015 0040 0015 0040 0015 0040 0015 0015 0015 0016 0015 0016 0015 0016 0015 0016 0015 0040 0015 0040 0015 0041 0015 0016 0015 0016 0015 0016 0015 0016 0015 0016 0015 0040 0015 0040 0015 0040 0015 0040 0015 0016 0015 0016 0015 0040 0015 0016 0015 0016 0015 0016 0015 0016 0015 0016 0015 0040 0015 0040 0015 0016 0015 0040 0015 06E7"},
    {"CMD_TV_AUDIO", 1,
     "0000 006d 0000 0022 00a9 00a8 0015 003f 0015 0015 0015 003f 0015 0016 0015 0015 0015 0015 0015 0015 0015 0015 0015 003f 0015 0015 0015 003f 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 003f 0015 0015 0015 003f 0015 003f 0015 003f 0015 003f 0015 0015 0015 0015 0015 0015 0015 003f 0015 0015 0015 0015 0015 0015 0015 0015 0015 003f 0015 003f 0015 075f"},
    {"CMD_TV_AUDIO", 2,
     "0000 006d 0000 0022 00a9 00a8 0015 003f 0015 0015 0015 003f 0015 0016 0015 0015 0015 0015 0015 0015 0015 0015 0015 003f 0015 0015 0015 003f 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 003f 0015 0015 0015 003f 0015 003f 0015 003f 0015 003f 0015 0015 0015 0015 0015 0015 0015 003f 0015 0015 0015 0015 0015 0015 0015 0015 0015 003f 0015 003f 0015 075f"},
};
// clang-format on

TEST(CodeList, IrregularTextsThatScreensSendAreKeptExactly) {
  // Whole strings are compared, so a changed digit, letter case or space fails. The table test
  // would miss a slightly changed duration in an irregular text as long as it still decoded to the
  // same frame.
  for (const QuotedText& quoted : kQuotedTexts) {
    SCOPED_TRACE(std::string(quoted.key) + " model " + std::to_string(quoted.model));
    const CodeField* field = find_code_field(quoted.key);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->codes[static_cast<std::size_t>(quoted.model - 1)], quoted.text);
  }
}

TEST(CodeList, OneEntryKeysHoldTheTextsOfOtherKeys) {
  // With one entry, index 0 has to serve both models. That suits PHOTOS, whose text MENUT holds
  // for model 1 and model 2 alike.
  ASSERT_EQ(CodeList::CMD_TV_MENU.size(), 1U);
  ASSERT_EQ(CodeList::CMD_TV_PHOTOS.size(), 1U);
  EXPECT_EQ(CodeList::CMD_TV_MENU[0], CodeList::CMD_TV_CURSOR_DOWN[0]);
  EXPECT_EQ(CodeList::CMD_TV_PHOTOS[0], CodeList::CMD_TV_TOOLS[0]);
  EXPECT_EQ(CodeList::CMD_TV_PHOTOS[0], CodeList::CMD_TV_MENUT[0]);
  EXPECT_EQ(CodeList::CMD_TV_PHOTOS[0], CodeList::CMD_TV_MENUT[1]);
}

TEST(CodeList, EdgesOfLayoutAndLeadOut) {
  const std::string_view movie = CodeList::CMD_TV_PICTURE_MODE_MOVIE[0];
  // Combines the kOnce layout, 34 pairs and then 0000, with the kUpperCarrier spelling: 006D in
  // capitals, the durations in small letters.
  EXPECT_TRUE(movie.starts_with("0000 006D 0022 0000 00ad 00ad")) << movie;
  EXPECT_TRUE(movie.ends_with("0015 0728")) << movie;
  for (std::string_view original : CodeList::CMD_TV_ORIGINAL) {
    // The leading space makes the match cover exactly one whole word.
    EXPECT_TRUE(original.ends_with(" 09DD")) << original;
  }
  for (std::string_view act : CodeList::CMD_TV_ACT) EXPECT_TRUE(act.ends_with(" 09CD")) << act;
  for (const auto* field : {&CodeList::CMD_TV_REMINDER, &CodeList::CMD_TV_TV_RADIO}) {
    for (std::string_view text : *field) {
      // 0020 is 32 pairs, the longer of the two RC6 lengths that expect_entry accepts, so this
      // settles which one these keys have.
      EXPECT_TRUE(text.starts_with("0000 0073 0000 0020 ")) << text;
    }
  }
}

TEST(CodeList, FieldsAreFoundByName) {
  const CodeField* volume_up = find_code_field("CMD_TV_VOLUME_UP");
  ASSERT_NE(volume_up, nullptr);
  // Compares addresses, not texts: the field found must view the very array that the named member
  // holds. The lookups after it show that a prefix of a name, or the name in small letters, is no
  // match.
  EXPECT_EQ(volume_up->codes.data(), CodeList::CMD_TV_VOLUME_UP.data());
  EXPECT_EQ(find_code_field("CMD_TV_VOLUME"), nullptr);
  EXPECT_EQ(find_code_field("cmd_tv_volume_up"), nullptr);
  EXPECT_EQ(find_code_field(""), nullptr);
}

}  // namespace
}  // namespace tvremote
