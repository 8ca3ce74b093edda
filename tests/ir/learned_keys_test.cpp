/*
 * Covers the life of a learned key: several recorded presses are merged into one code by their
 * median, the keys are written to a text file and read back, and a key is turned into a signal to
 * send. A stored key holds no final gap: median_of_presses drops it and signal_of adds it again.
 * The reader accepts harmless hand edits but refuses other content with a message that usually
 * names the line.
 */
#include "ir/learned_keys.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using Durations = std::vector<std::uint32_t>;

// The line numbers are fillers, as these tests look only at carrier and durations. The durations
// must include the closing gap, which the merge removes.
RecordedSignal press(std::uint32_t carrier, Durations durations) {
  return RecordedSignal{1, 1, carrier, std::move(durations)};
}

TEST(LearnedKeys, TheFileReadsBackAsWritten) {
  const std::vector<LearnedKey> keys{{"Power", 38'000, {9000, 4500, 560}},
                                     {"Input hdmi ant. tog.", 36'000, {2664, 888, 444, 444, 444}}};
  const std::string text = learned_keys_text(keys);
  EXPECT_THAT(text, HasSubstr("Filetype: IR signals file\nVersion: 1\n"));
  EXPECT_THAT(text, HasSubstr("name: Power\ntype: raw\nfrequency: 38000\nduty_cycle: 0.330000\n"
                              "data: 9000 4500 560\n"));
  EXPECT_EQ(*read_learned_keys(text), keys);
  // A file with no keys is valid and reads as an empty list, not as an error.
  EXPECT_TRUE(read_learned_keys(learned_keys_text({}))->empty());
  // As a person might leave it after an edit: blanks, comments, no duty cycle.
  EXPECT_EQ(*read_learned_keys("Filetype: IR signals file\r\nVersion: 1\n\n# mine\n"
                               "name: Mute \ntype: raw\nfrequency: 38000\ndata: 1  2 3\n"),
            (std::vector<LearnedKey>{{"Mute", 38'000, {1, 2, 3}}}));
}

TEST(LearnedKeys, AFileThatHoldsAnythingElseIsRefusedNamingTheLine) {
  const std::string header = "Filetype: IR signals file\nVersion: 1\n";
  const std::pair<std::string, std::string> cases[] = {
      {"", "no \"Filetype: IR signals file\" header"},
      {"Filetype: IR library file\nVersion: 1\n", "line 1: expected the header"},
      {header + "type: raw\n", "line 3: \"type\" before any name"},
      {header + "name: A\ntype: parsed\nprotocol: NEC\n", "line 4: type \"parsed\""},
      {header + "name: A\ntype: raw\nfrequency: x\n", "line 5: frequency: \"x\" is not"},
      {header + "name: A\ntype: raw\nfrequency: 38000\ndata: 1 2\n",
       "line 6: data: the durations end on a space"},
      {header + "name: A\ntype: raw\nfrequency: 38000\ndata: 1 0 1\n", "\"0\" is not"},
      {header + "name: A\ntype: raw\ndata: 1\nname: B\n", "line 6: \"A\" has no frequency"},
      {header + "name: A\ntype: raw\nfrequency: 38000\n", "\"A\" has no data"},
      {header + "name: A\ncolour: red\n", "unknown field \"colour\""},
      {header + "no colon here\n", "line 3: expected \"field: value\""},
      {header + "name: " + std::string(22, 'x') + "\n", "22 characters; at most 21"},
  };
  for (const auto& [text, why] : cases) {
    const auto keys = read_learned_keys(text);
    ASSERT_FALSE(keys.ok()) << text;
    EXPECT_THAT(keys.error(), HasSubstr(why)) << text;
  }
}

TEST(LearnedKeys, NamesAreWhatAButtonCarries) {
  // An empty result means the name is accepted; 21 characters is the longest length allowed.
  EXPECT_EQ(learned_name_fault("Power"), "");
  EXPECT_EQ(learned_name_fault(std::string(21, 'x')), "");
  // Empty, one character too long, a blank at either end, a control character and a letter outside
  // ASCII.
  for (const std::string& bad :
       {std::string(), std::string(22, 'x'), std::string(" Power"), std::string("Power "),
        std::string("Po\nwer"), std::string("Pöwer")}) {
    EXPECT_NE(learned_name_fault(bad), "") << bad;
  }
}

TEST(LearnedKeys, ThePressesMedianIsTheCleanCode) {
  // The receiver's gap after each press is left out.
  const auto two = median_of_presses(
      "Power", {press(0, {9100, 4400, 560, 20000}), press(38'400, {8900, 4600, 580, 125000})});
  ASSERT_TRUE(two.ok()) << two.error();
  EXPECT_EQ(*two, (LearnedKey{"Power", 38'400, {9000, 4500, 570}}));
  // With three presses the middle value wins, so the stray 400 among 520, 400 and 510 gives 510,
  // where a mean would be pulled down to 477.
  const auto three = median_of_presses(
      "Mute",
      {press(0, {500, 10, 520, 9}), press(0, {540, 10, 400, 9}), press(0, {530, 11, 510, 9})});
  ASSERT_TRUE(three.ok()) << three.error();
  EXPECT_EQ(*three, (LearnedKey{"Mute", 38'000, {530, 10, 510}})) << "38 kHz when none was heard";

  // Counts are taken without the gap, which leaves three durations against one.
  EXPECT_THAT(
      median_of_presses("A", {press(0, {9000, 4500, 560, 20000}), press(0, {560, 20000})}).error(),
      HasSubstr("press 2 has 1 pulses and spaces, press 1 3"));
  // Pulses and spaces are numbered separately, so the second duration is space 1. One press has it
  // twice as long as the other, too far apart to be the same code.
  EXPECT_THAT(
      median_of_presses("A", {press(0, {9000, 4500, 560, 20000}), press(0, {9000, 2250, 560, 1})})
          .error(),
      HasSubstr("the presses differ at space 1 (2250 to 4500 µs)"));
  EXPECT_THAT(median_of_presses("A", {}).error(), HasSubstr("no press"));

  // The gap is put back so that the sequence has whole pairs, and the code goes into the once
  // sequence with nothing to repeat.
  EXPECT_EQ(signal_of(*two), (IrSignal{38'400, {9000, 4500, 570, kSignalGapUs}, {}}));
}

}  // namespace
}  // namespace tvremote
