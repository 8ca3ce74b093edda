/*
 * Writes one model's catalogue entries as a lircd configuration and predicts which entry lircd
 * would report for a received signal. Both paths start from lircd_remotes(), which groups entries
 * by carrier, so the text and the prediction see the same remotes in the same order. The
 * tolerances are shared too: remote_block() prints them into the file and lircd_match() applies
 * them through within_tolerance().
 */
#include "ir/export_lircd.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvremote {
namespace {

constexpr std::size_t kValuesPerLine = 8;
// lircd's matching tolerance: a duration within eps percent or aeps microseconds of the code's.
constexpr std::uint32_t kEpsPercent = 30;
constexpr std::uint32_t kAepsUs = 100;

bool within_tolerance(std::uint32_t expected, std::uint32_t received) {
  const std::uint32_t off = expected > received ? expected - received : received - expected;
  // The wider limit decides: an expected 560 allows 168 either way (30 percent), an expected 200
  // allows 100. Multiplying both sides keeps the percentage test in whole numbers.
  return off <= kAepsUs || off * 100 <= expected * kEpsPercent;
}

std::string raw_code(const CatalogueEntry& entry) {
  std::string text = "    name " + std::string(entry.key) + "\n";
  for (std::size_t i = 0; i < entry.sent.size(); ++i) {
    text += i % kValuesPerLine == 0 ? "      " : " ";
    text += std::to_string(entry.sent[i]);
    // Breaks after the eighth value of a row or after the last one, so a count such as 16 gets no
    // extra blank line.
    if (i % kValuesPerLine == kValuesPerLine - 1 || i + 1 == entry.sent.size()) text += '\n';
  }
  return text;
}

std::string remote_block(const LircdRemote& remote) {
  // lircd leaves the remote's gap after each code; the longest lead-out of its entries keeps
  // every one of them apart from the next.
  std::uint32_t gap = 0;
  for (const CatalogueEntry* entry : remote.entries) gap = std::max(gap, entry->lead_out_us);
  const std::string carrier = std::to_string(remote.carrier_hz);
  std::string text = "begin remote\n";
  text += "  name       " + remote.name + "\n";
  text += "  flags      RAW_CODES\n";
  text += "  eps        " + std::to_string(kEpsPercent) + "\n";
  text += "  aeps       " + std::to_string(kAepsUs) + "\n";
  text += "  frequency  " + carrier + "\n";
  text += "  gap        " + std::to_string(gap) + "\n";
  text += "  begin raw_codes\n";
  for (const CatalogueEntry* entry : remote.entries) text += raw_code(*entry);
  text += "  end raw_codes\n";
  text += "end remote\n";
  return text;
}

}  // namespace

std::vector<LircdRemote> lircd_remotes(int model) {
  std::vector<LircdRemote> remotes;
  for (const CatalogueEntry* entry : entries_of_model(model)) {
    const std::uint32_t carrier = entry->signal.carrier_hz;
    auto found = std::find_if(remotes.begin(), remotes.end(),
                              [carrier](const LircdRemote& r) { return r.carrier_hz == carrier; });
    if (found == remotes.end()) {
      const std::string name =
          "tvremote-model" + std::to_string(model) + "-" + std::to_string(carrier) + "hz";
      // insert() may reallocate, so found is taken afresh from its result; appending keeps the
      // remotes in the order of their first entry.
      found = remotes.insert(remotes.end(), LircdRemote{name, model, carrier, {}});
    }
    found->entries.push_back(entry);
  }
  return remotes;
}

std::string lircd_file(int model) {
  std::string text = "# The tvremote catalogue, model " + std::to_string(model) +
                     ", as raw codes: one remote per carrier frequency.\n"
                     "# irsend LIST \"\" \"\" lists the remotes, irsend LIST REMOTE \"\" its "
                     "codes.\n";
  for (const LircdRemote& remote : lircd_remotes(model)) text += "\n" + remote_block(remote);
  return text;
}

const CatalogueEntry* lircd_match(int model, const std::vector<std::uint32_t>& durations) {
  const std::vector<LircdRemote> remotes = lircd_remotes(model);
  // Backwards, so that when codes under two carriers both fit, the remote written later in the
  // file wins.
  for (auto remote = remotes.rbegin(); remote != remotes.rend(); ++remote) {
    for (const CatalogueEntry* entry : remote->entries) {
      // The four-iterator form also compares lengths, so a recording that is only the start of a
      // code does not match.
      if (std::equal(entry->sent.begin(), entry->sent.end(), durations.begin(), durations.end(),
                     within_tolerance)) {
        return entry;
      }
    }
  }
  return nullptr;
}

}  // namespace tvremote
