// Which keys send the same frame, and the name lircd gives each: the rule that the lircd
// readers test checks against lircd itself, and the copy of the list in docs/ir-tools.md.

#include "ir/shared_frames.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ir/export_lircd.hpp"

namespace tvremote {
namespace {

const CatalogueEntry& entry_of(std::string_view key, int model) {
  for (const CatalogueEntry* entry : entries_of_model(model)) {
    if (entry->key == key) return *entry;
  }
  throw std::logic_error("no entry " + std::string(key));
}

std::vector<std::uint32_t> scaled(std::vector<std::uint32_t> durations, double factor) {
  for (std::uint32_t& d : durations) d = static_cast<std::uint32_t>(d * factor + 0.5);
  return durations;
}

TEST(LircdMatch, NamesWhatLircdWouldReport) {
  struct Case {
    const char* what;
    int model;
    std::vector<std::uint32_t> durations;
    std::string reported;  // "nothing" where no code matches
  };
  const auto& enter = entry_of("CMD_TV_ENTER", 1).sent;
  const auto& power = entry_of("CMD_TV_POWER_TOGGLE", 1).sent;
  std::vector<std::uint32_t> one_short = power;
  one_short.pop_back();
  std::vector<std::uint32_t> bit_flipped = power;
  bit_flipped[3] = bit_flipped[3] > 1'000 ? 560 : 1'690;  // the first bit's space
  const Case cases[] = {
      // CMD_TV_ENTER's remote comes first in the file, CMD_TV_CURSOR_ENTER's later: lircd keeps
      // the remotes last first.
      {"a key whose frame a later remote also holds", 1, enter, "CMD_TV_CURSOR_ENTER"},
      {"within one remote, the first code in file order", 1, entry_of("CMD_TV_CONTENT", 1).sent,
       "CMD_TV_MENU_HOME"},
      {"a key of its own", 1, power, "CMD_TV_POWER_TOGGLE"},
      {"29 % long is within eps (30 %)", 1, scaled(power, 1.29), "CMD_TV_POWER_TOGGLE"},
      {"29 % short is within eps", 1, scaled(power, 0.71), "CMD_TV_POWER_TOGGLE"},
      {"35 % short is not", 1, scaled(power, 0.65), "nothing"},
      {"a duration fewer", 1, one_short, "nothing"},
      {"a bit of another value", 1, bit_flipped, "nothing"},
      // Same frame as CMD_TV_TELETEXT_NEXT_PAGE, but a repeat frame follows it.
      {"same frame, timings apart", 1, entry_of("CMD_TV_CHANNEL_UP", 1).sent, "CMD_TV_CHANNEL_UP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CatalogueEntry* match = lircd_match(c.model, c.durations);
    EXPECT_EQ(match ? std::string(match->key) : "nothing", c.reported);
  }
}

TEST(SharedFrames, GroupEveryEntryThatSharesAFrameAndNoOther) {
  for (int model : {1, 2}) {
    SCOPED_TRACE("model " + std::to_string(model));
    std::size_t grouped = 0;
    for (const SharedFrame& shared : shared_frames(model)) {
      ASSERT_EQ(shared.entries.size(), shared.reported.size());
      for (std::size_t i = 0; i < shared.entries.size(); ++i) {
        EXPECT_EQ(shared.entries[i]->frame, shared.frame);
        ASSERT_NE(shared.reported[i], nullptr);
        EXPECT_EQ(shared.reported[i]->frame, shared.frame) << shared.entries[i]->key;
      }
      grouped += shared.entries.size();
    }
    // An entry outside every group carries a frame of its own, and lircd names it after itself.
    std::size_t alone = 0;
    for (const CatalogueEntry* entry : entries_of_model(model)) {
      std::size_t carriers = 0;
      for (const CatalogueEntry* other : entries_of_model(model))
        carriers += other->frame == entry->frame;
      if (carriers > 1) continue;
      ++alone;
      EXPECT_EQ(lircd_match(model, entry->sent), entry) << entry->key;
    }
    EXPECT_EQ(grouped + alone, entries_of_model(model).size());
  }
}

TEST(SharedFrames, TheIrToolsPageListsThem) {
  std::ifstream in(std::filesystem::path(TVREMOTE_SOURCE_DIR) / "docs" / "ir-tools.md");
  std::stringstream page;
  page << in.rdbuf();
  const std::string text = page.str();
  const std::string begin = "<!-- shared-frames:begin -->\n";
  const std::string end = "<!-- shared-frames:end -->";
  const std::size_t from = text.find(begin);
  const std::size_t to = text.find(end);
  ASSERT_NE(from, std::string::npos) << "docs/ir-tools.md has no " << begin;
  ASSERT_NE(to, std::string::npos) << "docs/ir-tools.md has no " << end;
  const std::string listed = text.substr(from + begin.size(), to - from - begin.size());
  EXPECT_EQ(listed, shared_frames_markdown())
      << "docs/ir-tools.md's list of shared frames is out of date; put this (tvremote codes "
         "--shared-frames) between the markers:\n"
      << shared_frames_markdown();
}

}  // namespace
}  // namespace tvremote
