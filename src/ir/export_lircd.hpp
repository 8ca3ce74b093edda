#pragma once

// The catalogue as a lircd.conf for LIRC's lircd and irsend: raw codes, each remote holding
// the entries of one carrier frequency, since a remote has only one. A remote is named
// "tvremote-model<M>-<HZ>hz" and its codes after the catalogue keys, e.g.
//   irsend SEND_ONCE tvremote-model1-38029hz CMD_TV_VOLUME_UP

#include <cstdint>
#include <string>
#include <vector>

#include "ir/catalogue_entries.hpp"

namespace tvremote {

struct LircdRemote {
  std::string name;  // e.g. "tvremote-model1-38029hz"
  int model = 1;
  std::uint32_t carrier_hz = 0;
  std::vector<const CatalogueEntry*> entries;  // in field order
};

// The remotes of `model` (1 or 2) in the order of their first entry.
std::vector<LircdRemote> lircd_remotes(int model);

// Every entry of `model`, as lircd_remotes() groups them.
std::string lircd_file(int model);

// The entry whose name lircd reports when it receives `durations` (pulse first, ending on a
// pulse, then a gap) with lircd_file(model) loaded, or nullptr for none. lircd keeps the remotes
// of a file last first and tries a remote's codes in order; the first code of the same length
// (the spaces inside a signal are shorter than the remote's gap, so a code cannot end there)
// whose every duration is within the remote's eps or aeps of the received one wins.
const CatalogueEntry* lircd_match(int model, const std::vector<std::uint32_t>& durations);

}  // namespace tvremote
