/*
 * Decodes recorded signals one by one, looks up which models' catalogue entries carry each frame,
 * and tallies the outcome. Reading the result changes nothing, so more signals may be added
 * afterwards.
 */
#include "ir/model_identification.hpp"

#include "ir/catalogue_entries.hpp"

namespace tvremote {

std::set<int> models_carrying(const IrFrame& frame) {
  std::set<int> models;
  for (const CatalogueEntry* entry : entries_carrying(frame)) models.insert(entry->model);
  return models;
}

void ModelTally::add(const RecordedSignal& signal) {
  const Expected<IrFrame> frame =
      decode_ir_signal(IrSignal{signal.carrier_hz, signal.durations, {}});
  if (!frame) return;
  const std::set<int> models = models_carrying(*frame);
  any_match_ = any_match_ || !models.empty();
  // A set counts repeated presses once, so a single vote for the other model turns One into Both.
  if (models.size() == 1) voted_for_.insert(*models.begin());
}

ModelIdentification ModelTally::result() const {
  ModelIdentification found;
  found.voted_for = voted_for_;
  if (voted_for_.size() == 1) {
    found.verdict = ModelVerdict::One;
    found.model = *voted_for_.begin();
  } else if (any_match_) {
    found.verdict = ModelVerdict::Both;
  }
  return found;
}

}  // namespace tvremote
