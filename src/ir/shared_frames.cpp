/*
 * Groups a model's catalogue entries by frame, asks lircd_match which entry is reported for each
 * one's code, and prints the groups as Markdown. `entries` and `reported` run in parallel: index i
 * in both belongs to the same key, and the table and the closing count depend on that.
 */
#include "ir/shared_frames.hpp"

#include <algorithm>
#include <cstddef>

#include "ir/export_lircd.hpp"

namespace tvremote {

namespace {

// Compares addresses, not key names, so both lists must point into the same catalogue objects.
std::size_t renamed(int model) {
  std::size_t count = 0;
  for (const SharedFrame& shared : shared_frames(model)) {
    for (std::size_t i = 0; i < shared.entries.size(); ++i)
      count += shared.reported[i] != shared.entries[i];
  }
  return count;
}

}  // namespace

std::vector<SharedFrame> shared_frames(int model) {
  std::vector<SharedFrame> frames;
  for (const LircdRemote& remote : lircd_remotes(model)) {
    for (const CatalogueEntry* entry : remote.entries) {
      auto found = std::find_if(frames.begin(), frames.end(),
                                [entry](const SharedFrame& f) { return f.frame == entry->frame; });
      // insert returns an iterator to the new group that is valid even if the vector has
      // reallocated.
      if (found == frames.end()) found = frames.insert(frames.end(), {model, entry->frame, {}, {}});
      found->entries.push_back(entry);
      // Never null: an entry's own code is in the export.
      found->reported.push_back(lircd_match(model, entry->sent));
    }
  }
  // Only after the last remote is it known which frames stayed with a single entry.
  std::erase_if(frames, [](const SharedFrame& f) { return f.entries.size() < 2; });
  return frames;
}

std::string shared_frames_markdown() {
  std::string text =
      "| model | frame | lircd reports | for the keys, in the export's order |\n"
      "| --- | --- | --- | --- |\n";
  for (int model : {1, 2}) {
    for (const SharedFrame& shared : shared_frames(model)) {
      // One row per name, in the order the names first come up among the keys.
      std::vector<const CatalogueEntry*> names;
      for (const CatalogueEntry* reported : shared.reported) {
        if (std::find(names.begin(), names.end(), reported) == names.end()) {
          names.push_back(reported);
        }
      }
      // If keys A, B and C are reported as A, A and C, this gives a row A for "A, B" and a row C
      // for "C", and renamed counts one entry, B.
      for (const CatalogueEntry* name : names) {
        std::string keys;
        for (std::size_t i = 0; i < shared.entries.size(); ++i) {
          if (shared.reported[i] != name) continue;
          if (!keys.empty()) keys += ", ";
          keys += shared.entries[i]->key;
        }
        text += "| " + std::to_string(model) + " | `" + describe_frame(shared.frame) + "` | " +
                std::string(name->key) + " | " + keys + " |\n";
      }
    }
  }
  text += "\nlircd reports " + std::to_string(renamed(1)) + " entries of model 1 and " +
          std::to_string(renamed(2)) + " of model 2 under another key's name.\n";
  return text;
}

}  // namespace tvremote
