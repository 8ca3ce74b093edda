#pragma once

// Recordings of catalogue entries as a receiver prints them, each duration moved by up to
// ±10 % as a real remote and receiver move them: in ir-ctl's keyword form or mode2's values.

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ir/catalogue_entries.hpp"
#include "ir/model_identification.hpp"

namespace tvremote::testing_support {

enum class RecordingForm { IrCtl, Mode2 };

// The entry's sent durations (pulse first), each scaled by a factor from 0.9 to 1.1.
inline std::vector<std::uint32_t> jittered_durations(const CatalogueEntry& entry,
                                                     std::mt19937& random) {
  std::uniform_real_distribution<double> factor(0.9, 1.1);
  std::vector<std::uint32_t> durations;
  for (std::uint32_t duration : entry.sent) {
    durations.push_back(static_cast<std::uint32_t>(duration * factor(random)));
  }
  return durations;
}

// One key press as the tool writes it: ir-ctl ends it with "# timeout", mode2 with a long
// space.
inline std::string jittered_recording(const CatalogueEntry& entry, RecordingForm form,
                                      std::mt19937& random) {
  const std::vector<std::uint32_t> durations = jittered_durations(entry, random);
  std::string text;
  for (std::size_t i = 0; i < durations.size(); ++i) {
    const bool pulse = i % 2 == 0;
    const std::string value = std::to_string(durations[i]);
    text += form == RecordingForm::IrCtl ? (pulse ? "pulse " : "space ") + value + "\n"
                                         : (pulse ? "+" : "-") + value + (pulse ? " " : "\n");
  }
  text += form == RecordingForm::IrCtl ? "# timeout 125000\n" : "-125000\n";
  return text;
}

// The first entry whose frame the catalogue carries in exactly `models` (e.g. {2}: model 2's
// alone).
inline const CatalogueEntry* entry_carried_by(const std::set<int>& models) {
  for (const CatalogueEntry& entry : catalogue_entries()) {
    if (models_carrying(entry.frame) == models) return &entry;
  }
  return nullptr;
}

}  // namespace tvremote::testing_support
