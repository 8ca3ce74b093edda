#pragma once

// The catalogue as a lircd.conf for LIRC's lircd and irsend: raw codes, each remote holding
// the entries of one carrier frequency, since a remote has only one. A remote is named
// "tvremote-model<M>-<HZ>hz" and its codes after the catalogue keys, e.g.
//   irsend SEND_ONCE tvremote-model1-38029hz CMD_TV_VOLUME_UP

#include <string>

namespace tvremote {

// Every entry of `model` (1 or 2); the remotes in the order of their first entry, the codes in
// field order.
std::string lircd_file(int model);

}  // namespace tvremote
