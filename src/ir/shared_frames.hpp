#pragma once

// Keys whose codes carry the same frame. A receiver that goes by the frame cannot tell them
// apart, and lircd, which compares durations within a tolerance, reports one name for those
// whose timings are close: what a user of the lircd export sees in irw.

#include <string>
#include <vector>

#include "ir/catalogue_entries.hpp"

namespace tvremote {

struct SharedFrame {
  int model = 1;
  IrFrame frame;
  // The entries that carry the frame, in the lircd export's file order, and for each the entry
  // whose name lircd reports when it receives it.
  std::vector<const CatalogueEntry*> entries;
  std::vector<const CatalogueEntry*> reported;
};

// The frames of `model` that more than one entry carries, in the export's file order of their
// first entry.
std::vector<SharedFrame> shared_frames(int model);

// Both models' shared frames as a Markdown table, one row per frame and reported name, then
// how many entries of each model lircd reports under another key's name.
std::string shared_frames_markdown();

}  // namespace tvremote
