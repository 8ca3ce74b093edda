#include "app/signal_record_json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <nlohmann/json.hpp>
#include <numeric>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/signal_monitor.hpp"
#include "ir/catalogue_entries.hpp"
#include "ir/ir_decode.hpp"
#include "ir/model_identification.hpp"
#include "web/json_writer.hpp"

namespace tvremote {
namespace {

// How long the signal is on the air: the once sequence, then the repeat sequence once, up to
// the end of its last mark.
std::uint64_t air_time_us(const IrSignal& signal) {
  std::uint64_t total = 0;
  total = std::accumulate(signal.once.begin(), signal.once.end(), total);
  total = std::accumulate(signal.repeat.begin(), signal.repeat.end(), total);
  const std::vector<std::uint32_t>& last = signal.repeat.empty() ? signal.once : signal.repeat;
  if (!last.empty() && last.size() % 2 == 0) total -= last.back();
  return total;
}

std::size_t hash_of(const IrSignal& signal) {
  std::size_t hash = signal.carrier_hz;
  for (const std::vector<std::uint32_t>* part : {&signal.once, &signal.repeat}) {
    for (std::uint32_t duration : *part) hash = hash * 1'000'003u ^ duration;
    hash = hash * 31u + part->size();
  }
  return hash;
}

// ,"NAME":[D,D,…] at the end of `text`.
void append_durations(std::string& text, std::string_view name,
                      const std::vector<std::uint32_t>& durations) {
  text += ",\"";
  text += name;
  text += "\":[";
  std::array<char, 16> digits{};
  for (std::size_t i = 0; i < durations.size(); ++i) {
    if (i != 0) text += ',';
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), durations[i]).ptr;
    text.append(digits.data(), end);
  }
  text += ']';
}

// The catalogue by signal, made once: a key press looks up its entries instead of comparing
// every entry's durations.
const std::unordered_multimap<std::size_t, const CatalogueEntry*>& entries_by_signal() {
  static const auto index = [] {
    std::unordered_multimap<std::size_t, const CatalogueEntry*> made;
    for (const CatalogueEntry& entry : catalogue_entries()) {
      made.emplace(hash_of(entry.signal), &entry);
    }
    return made;
  }();
  return index;
}

std::vector<const CatalogueEntry*> entries_sending(const IrSignal& signal) {
  std::vector<const CatalogueEntry*> found;
  const auto [first, last] = entries_by_signal().equal_range(hash_of(signal));
  for (auto it = first; it != last; ++it) {
    if (it->second->signal == signal) found.push_back(it->second);
  }
  // In the catalogue's field order, whatever order the index keeps.
  std::sort(found.begin(), found.end());
  return found;
}

nlohmann::ordered_json keys_json(const std::vector<const CatalogueEntry*>& found) {
  nlohmann::ordered_json keys = nlohmann::ordered_json::array();
  for (const CatalogueEntry* entry : found) {
    keys.push_back({{"key", entry->key}, {"model", entry->model}});
  }
  return keys;
}

SignalText signal_text(const IrSignal& signal, bool received) {
  const Expected<IrFrame> frame = decode_ir_signal(signal);
  const std::uint64_t duration_us = air_time_us(signal);
  // What a receiver hears is never the catalogue's durations exactly: its frame says the keys.
  const std::vector<const CatalogueEntry*> entries = !received ? entries_sending(signal)
                                                     : frame   ? entries_carrying(*frame)
                                                             : std::vector<const CatalogueEntry*>{};
  const std::set<int> models = received && frame ? models_carrying(*frame) : std::set<int>{};
  const nlohmann::ordered_json what = {
      {"keys", keys_json(entries)},
      {"decoded", frame ? nlohmann::ordered_json(describe_frame(*frame)) : nullptr},
      {"carrier_hz", signal.carrier_hz},
      {"duration_ms", static_cast<double>(duration_us) / 1000.0},
  };
  const nlohmann::ordered_json model = {
      {"use_model", models.size() == 1 ? nlohmann::ordered_json(*models.begin())
                                       : nlohmann::ordered_json(nullptr)},
  };
  SignalText text;
  // Members without the object's braces.
  text.what = dump_json(what).substr(1);
  text.what.pop_back();
  text.rest = dump_json(model).substr(1);
  text.rest.pop_back();
  // The durations are most of the text: written straight on, not through a JSON value each.
  append_durations(text.rest, "once", signal.once);
  append_durations(text.rest, "repeat", signal.repeat);
  text.rest += '}';
  return text;
}

std::string signal_record_json(const SignalRecord& record, const SignalText& text) {
  const auto ms_since_epoch =
      std::chrono::duration_cast<std::chrono::milliseconds>(record.time.time_since_epoch()).count();
  JsonWriter out;
  out.text.reserve(text.what.size() + text.rest.size() + 96);
  out.raw("{\"seq\":");
  out.count(record.seq);
  out.raw(",\"time_ms\":");
  out.raw(std::to_string(ms_since_epoch));
  out.raw(",\"received\":");
  out.boolean(record.received);
  out.raw(",");
  out.raw(text.what);
  out.raw(",\"sent\":");
  out.boolean(record.sent);
  out.raw(",\"failure\":");
  if (record.sent || record.received) {
    out.raw("null");
  } else {
    out.string(record.failure);
  }
  out.raw(",");
  out.raw(text.rest);
  return std::move(out.text);
}

}  // namespace

std::string signal_record_json(const SignalRecord& record) {
  return signal_record_json(record, signal_text(record.signal, record.received));
}

std::string SignalRecordWriter::json(const SignalRecord& record) {
  const auto known = std::ranges::find_if(recent_texts_, [&record](const KnownSignal& text) {
    return text.received == record.received && text.signal == record.signal;
  });
  if (known != recent_texts_.end()) {
    // The latest first, so a key pressed again and again is found at once.
    std::rotate(recent_texts_.begin(), known, known + 1);
  } else {
    if (recent_texts_.size() == kRecentTexts) recent_texts_.pop_back();
    recent_texts_.insert(
        recent_texts_.begin(),
        KnownSignal{record.signal, record.received, signal_text(record.signal, record.received)});
  }
  return signal_record_json(record, recent_texts_.front().text);
}

}  // namespace tvremote
