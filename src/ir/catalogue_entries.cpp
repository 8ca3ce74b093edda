/*
 * Turns each text of the code catalogue into an entry with its parsed code, signal, decoded frame
 * and the durations to send. The list is built once, on the first call of catalogue_entries, and
 * the two search functions return pointers into it. Those stay valid because the list never
 * changes afterwards.
 */
#include "ir/catalogue_entries.hpp"

#include <stdexcept>
#include <string>

#include "ir/code_list.hpp"

namespace tvremote {
namespace {

CatalogueEntry make_entry(std::string_view key, int model, std::string_view pronto) {
  // The catalogue is made during compilation and its tests decode every entry, so a failure
  // here is a broken build, not bad input.
  Expected<ProntoCode> code = parse_pronto(pronto);
  if (!code) throw std::logic_error(std::string(key) + " does not parse: " + code.error());
  IrSignal signal = to_signal(*code);
  Expected<IrFrame> frame = decode_ir_signal(signal);
  if (!frame) throw std::logic_error(std::string(key) + " does not decode: " + frame.error());

  // By its header, CMD_NUM_1 for Model 1 has no once pairs and 0x22 = 34 repeat pairs, so 68
  // durations: 67 stay in sent, and the last, a space, becomes the lead-out.
  std::vector<std::uint32_t> sent = signal.once;
  sent.insert(sent.end(), signal.repeat.begin(), signal.repeat.end());
  const std::uint32_t lead_out = sent.back();  // every sequence ends with a space
  sent.pop_back();
  return CatalogueEntry{key,
                        model,
                        pronto,
                        std::move(code).value(),
                        signal,
                        std::move(frame).value(),
                        std::move(sent),
                        lead_out};
}

std::vector<CatalogueEntry> make_entries() {
  std::vector<CatalogueEntry> entries;
  for (const CodeField& field : CodeList::fields()) {
    for (std::size_t i = 0; i < field.codes.size(); ++i) {
      // Codes are indexed from 0 and models numbered from 1; a field with a single code gets no
      // entry for model 2.
      entries.push_back(make_entry(field.name, static_cast<int>(i + 1), field.codes[i]));
    }
  }
  return entries;
}

}  // namespace

const std::vector<CatalogueEntry>& catalogue_entries() {
  static const std::vector<CatalogueEntry> entries = make_entries();
  return entries;
}

std::vector<const CatalogueEntry*> entries_of_model(int model) {
  std::vector<const CatalogueEntry*> found;
  for (const CatalogueEntry& entry : catalogue_entries()) {
    if (entry.model == model) found.push_back(&entry);
  }
  return found;
}

std::vector<const CatalogueEntry*> entries_carrying(const IrFrame& frame) {
  std::vector<const CatalogueEntry*> found;
  for (const CatalogueEntry& entry : catalogue_entries()) {
    // Compares decoded frames, not durations, so entries whose timings differ can match the same
    // frame, across keys or models.
    if (entry.frame == frame) found.push_back(&entry);
  }
  return found;
}

}  // namespace tvremote
