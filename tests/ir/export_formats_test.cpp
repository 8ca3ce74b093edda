/*
 * Reads the Flipper, ir-ctl and LIRC exports back from their text and compares them with the
 * catalogue entries of models 1 and 2. The Flipper and ir-ctl tests pair signals or files with
 * entries by position, so an export must keep the order of entries_of_model; the LIRC test looks
 * its codes up by key. Where durations are read back, they must equal the entry's exactly, and
 * decoding them must give the entry's frame as well. Two table tests pin down the choice between
 * parsed and raw signals and the shortening of button names, on which the Flipper comparison
 * relies.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ir/catalogue_entries.hpp"
#include "ir/export_flipper.hpp"
#include "ir/export_ir_ctl.hpp"
#include "ir/export_lircd.hpp"
#include "ir/export_reading.hpp"
#include "ir/ir_decode.hpp"

namespace tvremote {
namespace {

using namespace export_reading;

// A reader of the Flipper Zero infrared signals file, written from its published format: the
// two header lines, then signals of "key: value" lines, each starting with its name; "#" lines
// are comments. A parsed signal names its protocol and gives address and command as four
// little-endian hexadecimal bytes; a raw one gives the carrier in Hz, the duty cycle as a
// fraction and the timings in µs, mark first.
struct FlipperSignal {
  std::string name;
  std::string type;
  // What follows the type line, by key; the name and the type have members of their own.
  std::map<std::string, std::string> fields;
};

// Walks the lines with a list of the keys still due in the current signal. A name line starts a
// signal and makes "type" due, the type line replaces that with its own keys, and each further
// line takes one off the front. ASSERT macros need a function returning void, so each check that
// later code depends on is an EXPECT followed by a guard.
std::vector<FlipperSignal> read_flipper(const std::string& text) {
  const std::vector<std::string> lines = lines_of(text);
  EXPECT_GE(lines.size(), 2U);
  if (lines.size() < 2) return {};
  EXPECT_EQ(lines[0], "Filetype: IR signals file");
  EXPECT_EQ(lines[1], "Version: 1");
  // The order inside each list is the order in which the file must give the keys.
  const std::map<std::string, std::vector<std::string>> keys_of_type{
      {"parsed", {"protocol", "address", "command"}},
      {"raw", {"frequency", "duty_cycle", "data"}},
  };
  std::vector<FlipperSignal> signals;
  // Empty between signals. For a raw signal it goes from type to frequency, duty_cycle, data and
  // back to empty; a signal is complete only then.
  std::vector<std::string> expected_keys;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.starts_with("#")) continue;
    const std::size_t colon = line.find(": ");
    EXPECT_NE(colon, std::string::npos) << "line " << i + 1 << ": " << line;
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    const std::string value = line.substr(colon + 2);
    EXPECT_FALSE(value.empty()) << "line " << i + 1;
    if (key == "name") {
      EXPECT_TRUE(expected_keys.empty()) << "line " << i + 1 << ": signal before it is cut short";
      signals.push_back({value, "", {}});
      expected_keys = {"type"};
      continue;
    }
    // Catches a line before the first name as well as a surplus line after a complete signal.
    EXPECT_FALSE(signals.empty() || expected_keys.empty()) << "line " << i + 1 << ": " << line;
    if (signals.empty() || expected_keys.empty()) continue;
    EXPECT_EQ(key, expected_keys.front()) << "line " << i + 1;
    // The key is taken off even when it did not match, and before a type line fills the list anew.
    // After an unknown type the list therefore stays empty, and further lines fail until the next
    // name.
    expected_keys.erase(expected_keys.begin());
    if (key == "type") {
      signals.back().type = value;
      const auto found = keys_of_type.find(value);
      EXPECT_NE(found, keys_of_type.end()) << "line " << i + 1 << ": type " << value;
      if (found != keys_of_type.end()) expected_keys = found->second;
    } else {
      signals.back().fields[key] = value;
    }
  }
  // A cut-short signal is otherwise noticed at the next name, which the last one does not have.
  EXPECT_TRUE(expected_keys.empty()) << "the last signal is cut short";
  return signals;
}

// The first of four little-endian bytes, the others zero (Samsung32 has 8-bit address and
// command).
std::uint8_t low_byte(const std::string& bytes) {
  // "1F 00 00 00" gives four parts and the value 31; a nonzero byte in any of the last three fails
  // the test.
  const std::vector<std::string> parts = split(bytes, ' ');
  EXPECT_EQ(parts.size(), 4U) << bytes;
  for (std::size_t i = 1; i < parts.size(); ++i) EXPECT_EQ(parts[i], "00") << bytes;
  EXPECT_EQ(parts[0].size(), 2U) << bytes;
  return static_cast<std::uint8_t>(number(parts[0], 16));
}

TEST(ExportFlipper, EverySignalOfTheFileCarriesItsEntrysFrame) {
  for (int model : {1, 2}) {
    SCOPED_TRACE("model " + std::to_string(model));
    const std::vector<const CatalogueEntry*> entries = entries_of_model(model);
    const std::vector<FlipperSignal> signals = read_flipper(flipper_file(model));
    // Stops the test here on a mismatch, as the loop indexes both lists with the same i.
    ASSERT_EQ(signals.size(), entries.size());
    std::set<std::string> names;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const CatalogueEntry& entry = *entries[i];
      const FlipperSignal& signal = signals[i];
      SCOPED_TRACE(std::string(entry.key));
      EXPECT_EQ(signal.name, flipper_button_name(entry.key));
      EXPECT_LE(signal.name.size(), kFlipperNameLimit);
      EXPECT_TRUE(names.insert(signal.name).second) << "two signals named " << signal.name;
      EXPECT_EQ(signal.type, is_plain_samsung32(entry) ? "parsed" : "raw");
      if (signal.type == "parsed") {
        EXPECT_EQ(signal.fields.at("protocol"), "Samsung32");
        const Samsung32Frame frame{low_byte(signal.fields.at("address")),
                                   low_byte(signal.fields.at("command"))};
        // Wrapped in an IrFrame because the entry's frame is one, so the comparison covers the
        // kind of frame as well as its two bytes.
        EXPECT_EQ(IrFrame{frame}, entry.frame);
      } else if (signal.type == "raw") {
        const std::uint32_t frequency = number(signal.fields.at("frequency"));
        const double duty_cycle = std::stod(signal.fields.at("duty_cycle"));
        const Durations data = numbers(signal.fields.at("data"));
        EXPECT_EQ(frequency, entry.signal.carrier_hz);
        EXPECT_GT(duty_cycle, 0.0);
        EXPECT_LE(duty_cycle, 1.0);
        EXPECT_LE(data.size(), 1024U);
        EXPECT_EQ(data, entry.sent);
        // Uses the frequency and timings from the file, not the entry's, so this shows that the
        // exported text alone is enough to recover the frame.
        EXPECT_EQ(decoded(data, frequency), entry.frame);
      }
    }
  }
}

// The test above takes is_plain_samsung32 as its measure of which type is right; this one holds
// that function itself to known keys.
TEST(ExportFlipper, ParsedOnlyWhereTheDeviceWouldSendTheEntryUnchanged) {
  struct Case {
    std::string_view key;
    int model;
    bool parsed;
    std::string why;
  };
  const Case cases[] = {
      {"CMD_NUM_1", 1, true, "a timing set near the nominal timing"},
      {"CMD_TV_CONTENT", 1, true, "another timing set"},
      {"CMD_TV_ACT", 1, false, "RC6 mode 6"},
      {"CMD_TV_CHANNEL_DOWN", 1, false, "repeat pairs after the frame"},
      {"CMD_TV_3_SPEED", 1, false, "a 9 ms leader"},
      {"CMD_TV_INPUT_VGA_1", 1, false, "every duration about 20 % long"},
      {"CMD_TV_AUDIO", 1, false, "durations that vary from pair to pair"},
      {"CMD_TV_PLAY", 1, false, "durations spread by a carrier period"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto entries = entries_of_model(c.model);
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const CatalogueEntry* e) { return e->key == c.key; });
    // Must end the test when the key is gone from the catalogue, since the next line dereferences
    // the iterator.
    ASSERT_NE(found, entries.end());
    EXPECT_EQ(is_plain_samsung32(**found), c.parsed);
  }
}

TEST(ExportFlipper, KeyNamesReadAsWords) {
  EXPECT_EQ(readable_key_name("CMD_TV_VOLUME_UP"), "Volume up");
  EXPECT_EQ(readable_key_name("CMD_NUM_1"), "Num 1");
  EXPECT_EQ(readable_key_name("CMD_TV_3_SPEED"), "3 speed");
}

TEST(ExportFlipper, NamesOverTheFirmwaresLimitGetAShortForm) {
  // The longest results here have 21 characters. "Teletext previous page" has 22, and shortening
  // one word brings it to 18; "Input hdmi antenna toggle" has 25, is still 22 with "ant.", and so
  // loses "toggle" too. The last two rows are still too long after any shortening and are cut at
  // 21, even inside a word.
  const std::pair<std::string_view, std::string> cases[] = {
      {"CMD_TV_VOLUME_UP", "Volume up"},
      {"CMD_TV_INPUT_HDMI_ANTENNA_TOGGLE", "Input hdmi ant. tog."},
      {"CMD_TV_TELETEXT_PREVIOUS_PAGE", "Tel. previous page"},
      {"CMD_TV_INPUT_PC_ANTENNA_TOGGLE", "Input pc ant. toggle"},
      {"CMD_TV_RECOMENDED_SECOND_PRESS", "Rec. second press"},
      {"CMD_THE_LONGEST_WORDS_EVER_GIVEN", "The lon. wor. ever gi"},
      {"CMD_A_B_C_D_E_F_G_H_I_J_K_L_M", "A b c d e f g h i j k"},
  };
  for (const auto& [key, name] : cases) {
    EXPECT_EQ(flipper_button_name(key), name) << key;
  }
}

TEST(ExportIrCtl, EachFileHoldsTheCarrierAndTheSignalOfOneKey) {
  for (int model : {1, 2}) {
    SCOPED_TRACE("model " + std::to_string(model));
    const std::vector<const CatalogueEntry*> entries = entries_of_model(model);
    const std::vector<ExportedFile> files = ir_ctl_files(model);
    ASSERT_EQ(files.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const CatalogueEntry& entry = *entries[i];
      SCOPED_TRACE(std::string(entry.key));
      EXPECT_EQ(files[i].name, std::string(entry.key) + ".txt");
      // Stays 0 when the file has no carrier line, which then fails the comparison with the entry.
      std::uint32_t carrier = 0;
      Durations durations;
      for (const std::string& line : lines_of(files[i].text)) {
        if (line.starts_with("#")) continue;
        const std::vector<std::string> words = split(line, ' ');
        ASSERT_EQ(words.size(), 2U) << line;
        if (words[0] == "carrier") {
          EXPECT_TRUE(durations.empty()) << "the carrier comes first";
          carrier = number(words[1]);
          continue;
        }
        // The count so far gives the level due: 0 read means a pulse, 1 a space, 2 a pulse again.
        // Two lines of one level in a row therefore fail.
        EXPECT_EQ(words[0], durations.size() % 2 == 0 ? "pulse" : "space") << line;
        durations.push_back(number(words[1]));
      }
      EXPECT_EQ(carrier, entry.signal.carrier_hz);
      EXPECT_EQ(durations, entry.sent);
      EXPECT_EQ(durations.size() % 2, 1U) << "ir-ctl drops a trailing space";
      EXPECT_EQ(decoded(durations, carrier), entry.frame);
    }
  }
}

TEST(ExportLircd, EachCodeSitsInTheRemoteOfItsCarrier) {
  for (int model : {1, 2}) {
    SCOPED_TRACE("model " + std::to_string(model));
    std::map<std::string, std::uint32_t> carrier_of_key;
    std::set<std::string> remote_names;
    // Lives across lines, as a remote gives its frequency once for the codes that follow.
    std::uint32_t frequency = 0;
    for (const std::string& line : lines_of(lircd_file(model))) {
      std::istringstream words(line);
      std::string first;
      std::string second;
      words >> first >> second;
      // Without this reset, a remote lacking a frequency would pass with that of the remote before
      // it.
      if (first == "begin" && second == "remote") frequency = 0;
      if (first == "frequency") frequency = number(second);
      // Remotes and codes both use "name" lines; only the prefix tells them apart.
      if (first == "name" && second.starts_with("tvremote-")) {
        EXPECT_TRUE(remote_names.insert(second).second) << "two remotes named " << second;
      } else if (first == "name") {
        EXPECT_NE(frequency, 0U) << second << " before its remote's frequency";
        EXPECT_TRUE(carrier_of_key.emplace(second, frequency).second) << "twice: " << second;
      }
    }
    const std::vector<const CatalogueEntry*> entries = entries_of_model(model);
    // Has to come before the loop, where operator[] adds a missing key with carrier 0. With the
    // sizes equal and each key found, the file holds no code beyond the entries.
    EXPECT_EQ(carrier_of_key.size(), entries.size());
    std::set<std::uint32_t> carriers;
    for (const CatalogueEntry* entry : entries) {
      carriers.insert(entry->signal.carrier_hz);
      EXPECT_EQ(carrier_of_key[std::string(entry->key)], entry->signal.carrier_hz) << entry->key;
    }
    // One remote for each distinct carrier, so codes sharing a carrier are not spread over
    // several.
    EXPECT_EQ(remote_names.size(), carriers.size());
  }
}

}  // namespace
}  // namespace tvremote
