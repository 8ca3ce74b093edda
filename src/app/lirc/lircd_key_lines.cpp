#include "app/lirc/lircd_key_lines.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ir/export_lircd.hpp"

namespace tvremote {
namespace {

// The code of `remote` that lircd names for `signal`: the model's own match (see
// lircd_match), when it is a key of this remote.
std::size_t code_in(const LircdRemote& remote, const std::vector<std::uint32_t>& signal) {
  const CatalogueEntry* entry = lircd_match(remote.model, signal);
  const auto found = std::find(remote.entries.begin(), remote.entries.end(), entry);
  if (entry == nullptr || found == remote.entries.end()) return 0;
  return static_cast<std::size_t>(found - remote.entries.begin()) + 1;
}

}  // namespace

// lircd tries its remotes in their order and names the first code that matches.
LircdKeyLines::Decoded LircdKeyLines::decode(const std::vector<std::uint32_t>& durations) const {
  if (durations.size() < 2) return {};
  const std::vector<std::uint32_t> signal(durations.begin(), durations.end() - 1);
  for (const LircdRemote& remote : remotes_.all()) {
    if (const std::size_t code = code_in(remote, signal)) return {&remote, code};
  }
  return {};
}

std::optional<std::string> LircdKeyLines::line_for(const RecordedSignal& signal, SignalEnd end) {
  const Decoded decoded = decode(signal.durations);
  const bool repeat = decoded.remote != nullptr && last_held_on_ &&
                      decoded.remote == last_remote_ && decoded.code == last_code_;
  repeats_ = repeat ? repeats_ + 1 : 0;
  last_remote_ = decoded.remote;
  last_code_ = decoded.code;
  last_held_on_ = end == SignalEnd::Space && !signal.durations.empty() &&
                  signal.durations.back() < kHeldRepeatSpaceUs;
  if (decoded.remote == nullptr) return std::nullopt;
  char numbers[40];
  std::snprintf(numbers, sizeof numbers, "%016zx %02x ", decoded.code, repeats_);
  return std::string(numbers) + std::string(decoded.remote->entries[decoded.code - 1]->key) + " " +
         decoded.remote->name + "\n";
}

}  // namespace tvremote
