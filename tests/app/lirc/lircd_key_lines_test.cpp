// The lines the LIRC socket sends its clients for each key heard. The names and numbers
// expected are those that lircd 0.10.1 gave for the same signals with both models' exports
// loaded (irsimsend and irsimreceive).

#include "app/lirc/lircd_key_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ir/catalogue_entries.hpp"

namespace tvremote {
namespace {

const CatalogueEntry& entry_of(int model, std::string_view key) {
  for (const CatalogueEntry* entry : entries_of_model(model))
    if (entry->key == key) return *entry;
  throw std::invalid_argument("no entry " + std::string(key));
}

// The key's signal, as a receiver hears it, ending with `space`.
RecordedSignal signal_of(const CatalogueEntry& entry, std::uint32_t space) {
  RecordedSignal signal;
  signal.durations = entry.sent;
  signal.durations.push_back(space);
  return signal;
}

TEST(LircdKeyLines, NamesEachKeyAsLircdDoesAndCountsTheRepeatsOfAHeldOne) {
  const LircdRemotes remotes;
  LircdKeyLines lines(remotes);
  const CatalogueEntry& mute = entry_of(1, "CMD_TV_MUTE");
  const std::uint32_t held = mute.lead_out_us;
  ASSERT_LT(held, kHeldRepeatSpaceUs);
  struct Heard {
    RecordedSignal signal;
    SignalEnd end;
    std::string line;  // none: no key sends it
  };
  const std::string mute_line = "000000000000003a %s CMD_TV_MUTE tvremote-model1-38381hz\n";
  auto mute_with = [&](const char* repeat) {
    std::string line = mute_line;
    return line.replace(line.find("%s"), 2, repeat);
  };
  const std::vector<Heard> heard{
      {signal_of(mute, held), SignalEnd::Space, mute_with("00")},
      {signal_of(mute, held), SignalEnd::Space, mute_with("01")},
      {signal_of(mute, held), SignalEnd::Silence, mute_with("02")},
      // After the receiver went quiet, and after a receiver's timeout: pressed anew.
      {signal_of(mute, 125'000), SignalEnd::Space, mute_with("00")},
      {signal_of(mute, held), SignalEnd::Space, mute_with("00")},
      {signal_of(entry_of(1, "CMD_TV_VOLUME_UP"), held), SignalEnd::Space,
       "000000000000003b 00 CMD_TV_VOLUME_UP tvremote-model1-38381hz\n"},
      // A key that shares its frame is named as lircd names it, by the first remote lircd
      // tries that sends it, of either model.
      {signal_of(entry_of(1, "CMD_TV_ENTER"), held), SignalEnd::Space,
       "0000000000000029 00 CMD_TV_CURSOR_ENTER tvremote-model1-38381hz\n"},
      {signal_of(entry_of(2, "CMD_TV_MUTE"), held), SignalEnd::Space,
       "000000000000003a 00 CMD_TV_MUTE tvremote-model1-38381hz\n"},
      {signal_of(entry_of(2, "CMD_TV_POWER_TOGGLE"), held), SignalEnd::Space,
       "0000000000000085 00 CMD_TV_POWER_TOGGLE tvremote-model2-38029hz\n"},
      {RecordedSignal{0, 0, 0, {9000, 4500, 560, 560, 560, 40'000}}, SignalEnd::Space, ""},
      // Noise in between ends a held key.
      {signal_of(mute, held), SignalEnd::Space, mute_with("00")},
  };
  for (std::size_t i = 0; i < heard.size(); ++i) {
    SCOPED_TRACE("signal " + std::to_string(i + 1));
    EXPECT_EQ(lines.line_for(heard[i].signal, heard[i].end).value_or(""), heard[i].line);
  }
}

}  // namespace
}  // namespace tvremote
