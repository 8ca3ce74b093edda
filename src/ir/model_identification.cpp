/*
 * Decodes each recorded signal, looks its frame up in the catalogue and lets a frame carried by
 * exactly one model vote; the set of voted models then settles the verdict.
 */
#include "ir/model_identification.hpp"

#include "ir/catalogue_entries.hpp"

namespace tvremote {

std::set<int> models_carrying(const IrFrame& frame) {
  std::set<int> models;
  for (const CatalogueEntry* entry : entries_carrying(frame)) models.insert(entry->model);
  return models;
}

ModelIdentification identify_model(const std::vector<RecordedSignal>& signals) {
  ModelIdentification found;
  bool any_match = false;
  for (const RecordedSignal& signal : signals) {
    const Expected<IrFrame> frame =
        decode_ir_signal(IrSignal{signal.carrier_hz, signal.durations, {}});
    if (!frame) continue;
    const std::set<int> models = models_carrying(*frame);
    any_match = any_match || !models.empty();
    if (models.size() == 1) found.voted_for.insert(*models.begin());
  }
  // Votes for both models and matches without a single vote end alike in Both; with no match at
  // all, the default None stays.
  if (found.voted_for.size() == 1) {
    found.verdict = ModelVerdict::One;
    found.model = *found.voted_for.begin();
  } else if (any_match) {
    found.verdict = ModelVerdict::Both;
  }
  return found;
}

}  // namespace tvremote
