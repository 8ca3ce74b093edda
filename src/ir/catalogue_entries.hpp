#pragma once

// The catalogue entry by entry, each with its signal and frame, for the commands that match
// recordings against the catalogue or write it out for other tools.

#include <cstdint>
#include <string_view>
#include <vector>

#include "ir/ir_decode.hpp"
#include "ir/pronto.hpp"
#include "platform/ir_signal.hpp"

namespace tvremote {

struct CatalogueEntry {
  std::string_view key;  // e.g. "CMD_TV_VOLUME_UP"
  int model = 1;         // 1 or 2
  std::string_view pronto;
  ProntoCode code;
  IrSignal signal;
  IrFrame frame;
  // What the app's emitter sends of it: the once sequence, then the repeat sequence once,
  // ending on the last mark; and the space that the signal ends with, which a sender leaves
  // before the next signal.
  std::vector<std::uint32_t> sent;
  std::uint32_t lead_out_us = 0;
};

// All entries in field order, a key's model 1 before its model 2. Made on first use; read them
// from any thread.
const std::vector<CatalogueEntry>& catalogue_entries();

// The entries of one model, in field order.
std::vector<const CatalogueEntry*> entries_of_model(int model);

// The entries whose signal carries `frame`, in field order.
std::vector<const CatalogueEntry*> entries_carrying(const IrFrame& frame);

}  // namespace tvremote
