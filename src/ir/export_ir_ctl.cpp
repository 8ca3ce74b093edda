/*
 * Builds one ir-ctl text in memory for each catalogue entry of a model: a comment with the decoded
 * frame, a carrier line, then alternating pulse and space lines. Saving the files is left to the
 * caller.
 */
#include "ir/export_ir_ctl.hpp"

#include <cstddef>

#include "ir/catalogue_entries.hpp"
#include "ir/ir_decode.hpp"

namespace tvremote {

std::vector<ExportedFile> ir_ctl_files(int model) {
  std::vector<ExportedFile> files;
  for (const CatalogueEntry* entry : entries_of_model(model)) {
    std::string text = "# " + std::string(entry->key) + ", model " + std::to_string(model) + ": " +
                       describe_frame(entry->frame) + "\n";
    text += "carrier " + std::to_string(entry->signal.carrier_hz) + "\n";
    // Even indexes are pulses because a sent sequence starts with one.
    for (std::size_t i = 0; i < entry->sent.size(); ++i) {
      text += (i % 2 == 0 ? "pulse " : "space ") + std::to_string(entry->sent[i]) + "\n";
    }
    files.push_back(ExportedFile{std::string(entry->key) + ".txt", std::move(text)});
  }
  return files;
}

}  // namespace tvremote
