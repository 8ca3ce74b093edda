/*
 * Merges several recorded presses of a key into one LearnedKey, writes such keys as text and reads
 * them back, and builds the signal that sends one. A stored key's durations end on a mark:
 * median_of_presses leaves out the closing space of each press, durations_of refuses an even
 * count, and signal_of appends a fresh space. The reader fills the last key of its list line by
 * line, and checks that it is complete only when the next name or the end of the text arrives.
 */
#include "ir/learned_keys.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ir/export_flipper.hpp"

namespace tvremote {
namespace {

constexpr std::uint32_t kDefaultCarrierHz = 38'000;
// Of a press's duration from the median: a receiver moves each by up to a fifth.
constexpr double kMostPressSpread = 1.0 / 3;

// The carriage return is in the set so that lines ending in CR LF read like those ending in LF.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// For an unsigned value from_chars takes no sign or leading blank and reports overflow. The check
// on `end` refuses trailing characters, so "560x" fails instead of giving 560.
Expected<std::uint32_t> whole_number(std::string_view word) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc{} || end != word.data() + word.size() || value == 0) {
    return Error{"\"" + std::string(word.substr(0, 24)) +
                 "\" is not a whole number from 1 to 4294967295"};
  }
  return value;
}

Expected<std::vector<std::uint32_t>> durations_of(std::string_view text) {
  std::vector<std::uint32_t> durations;
  for (std::size_t start = text.find_first_not_of(' '); start != std::string_view::npos;) {
    // For the last number find gives npos, which min turns into the text's size; the next search
    // then finds nothing and ends the loop.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const Expected<std::uint32_t> value = whole_number(text.substr(start, end - start));
    if (!value) return Error{value.error()};
    durations.push_back(*value);
    start = text.find_first_not_of(' ', end);
  }
  if (durations.empty()) return Error{"no durations"};
  if (durations.size() % 2 == 0) return Error{"the durations end on a space, not a mark"};
  return durations;
}

// Reads one "field: value" line into the key being read.
std::string read_field(std::string_view field, std::string_view value, LearnedKey& key, bool& raw) {
  if (field == "type") {
    raw = value == "raw";
    return raw ? "" : "type \"" + std::string(value.substr(0, 24)) + "\"; learned keys are raw";
  }
  if (field == "frequency") {
    const Expected<std::uint32_t> carrier = whole_number(value);
    if (!carrier) return "frequency: " + carrier.error();
    key.carrier_hz = *carrier;
    return {};
  }
  if (field == "duty_cycle") return {};
  if (field == "data") {
    Expected<std::vector<std::uint32_t>> durations = durations_of(value);
    if (!durations) return "data: " + durations.error();
    key.durations = std::move(durations).value();
    return {};
  }
  return "unknown field \"" + std::string(field.substr(0, 24)) + "\"";
}

// Zero and an empty list can stand for "not read yet" because whole_number refuses 0 and
// durations_of refuses an empty list.
std::string incomplete(const LearnedKey& key, bool raw) {
  if (!raw) return "\"" + key.name + "\" has no \"type: raw\"";
  if (key.carrier_hz == 0) return "\"" + key.name + "\" has no frequency";
  if (key.durations.empty()) return "\"" + key.name + "\" has no data";
  return {};
}

}  // namespace

std::string learned_name_fault(std::string_view name) {
  if (name.empty()) return "a learned key needs a name";
  if (name.size() > kFlipperNameLimit) {
    return "the name has " + std::to_string(name.size()) + " characters; at most " +
           std::to_string(kFlipperNameLimit) + " fit on a button";
  }
  for (const char c : name) {
    // Where char is signed, bytes above 0x7f are negative and fail the first test; where it is
    // unsigned, they fail the second.
    if (c < 0x20 || c > 0x7e) return "a name holds only printable ASCII characters";
  }
  if (name.front() == ' ' || name.back() == ' ') return "a name neither starts nor ends blank";
  return {};
}

std::string learned_keys_text(const std::vector<LearnedKey>& keys) {
  std::string text(kFlipperFileHeader);
  text += "# Keys learned by tvremote from the TV's own remote\n";
  for (const LearnedKey& key : keys)
    text += flipper_raw_signal(key.name, key.carrier_hz, key.durations);
  return text;
}

Expected<std::vector<LearnedKey>> read_learned_keys(std::string_view text) {
  std::vector<LearnedKey> keys;
  bool raw = false;
  std::size_t number = 0;
  std::size_t header = 0;
  auto fail = [&number](const std::string& why) {
    return Error{"line " + std::to_string(number) + ": " + why};
  };
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = trimmed(text.substr(0, end));
    // A last line without a newline has `end` equal to the size; removing more than the size is
    // undefined, hence the min.
    text.remove_prefix(std::min(end + 1, text.size()));
    ++number;
    if (line.empty() || line.front() == '#') continue;
    // Only the first colon splits the line, so a name may hold colons itself.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return fail("expected \"field: value\"");
    const std::string_view field = trimmed(line.substr(0, colon));
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (header < 2) {
      const bool expected = header == 0 ? field == "Filetype" && value == "IR signals file"
                                        : field == "Version" && value == "1";
      if (!expected)
        return fail("expected the header \"Filetype: IR signals file\", \"Version: 1\"");
      ++header;
      continue;
    }
    if (field == "name") {
      // The previous key must be checked before the new one is pushed and `raw` is reset, since
      // `raw` describes keys.back().
      if (!keys.empty()) {
        if (std::string why = incomplete(keys.back(), raw); !why.empty()) return fail(why);
      }
      if (std::string why = learned_name_fault(value); !why.empty()) return fail(why);
      keys.push_back(LearnedKey{std::string(value), 0, {}});
      raw = false;
      continue;
    }
    if (keys.empty()) return fail("\"" + std::string(field.substr(0, 24)) + "\" before any name");
    if (std::string why = read_field(field, value, keys.back(), raw); !why.empty())
      return fail(why);
  }
  if (header < 2) return Error{"the file has no \"Filetype: IR signals file\" header"};
  if (!keys.empty()) {
    if (std::string why = incomplete(keys.back(), raw); !why.empty()) return fail(why);
  }
  return keys;
}

Expected<LearnedKey> median_of_presses(std::string name,
                                       const std::vector<RecordedSignal>& presses) {
  if (presses.empty()) return Error{"no press was heard"};
  // The space that ended each press is the receiver's gap, not the remote's.
  const std::size_t count = presses.front().durations.size() - 1;
  // Equal counts keep the index `d` below in range for every press. The unsigned subtraction
  // relies on each press holding at least one duration.
  for (std::size_t i = 1; i < presses.size(); ++i) {
    if (presses[i].durations.size() - 1 != count) {
      return Error{"press " + std::to_string(i + 1) + " has " +
                   std::to_string(presses[i].durations.size() - 1) +
                   " pulses and spaces, press 1 " + std::to_string(count) +
                   ": one was cut short or noisy"};
    }
  }
  LearnedKey key{std::move(name), kDefaultCarrierHz, {}};
  for (const RecordedSignal& press : presses) {
    if (press.carrier_hz != 0) {
      key.carrier_hz = press.carrier_hz;
      break;
    }
  }
  std::vector<std::uint32_t> values(presses.size());
  for (std::size_t d = 0; d < count; ++d) {
    // Every slot is overwritten for each duration, so the sorting of the round before does no
    // harm.
    for (std::size_t i = 0; i < presses.size(); ++i) values[i] = presses[i].durations[d];
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    // An even count takes the mean of the two middle values, a half rounded up: 560 and 601 give
    // 1162 / 2 = 581. The sum is 64-bit because two large 32-bit values could overflow.
    const std::uint32_t median =
        values.size() % 2 == 1
            ? values[half]
            : static_cast<std::uint32_t>((std::uint64_t{values[half - 1]} + values[half] + 1) / 2);
    // The limit applies to the longest minus the shortest, not to each distance from the median.
    // 560 and 601 differ by 41, under 581 / 3, and pass; 560 and 800 differ by 240, over 680 / 3
    // (about 227), and are refused.
    if (values.back() - values.front() > median * kMostPressSpread) {
      return Error{"the presses differ at " + std::string(d % 2 == 0 ? "pulse" : "space") + " " +
                   std::to_string(d / 2 + 1) + " (" + std::to_string(values.front()) + " to " +
                   std::to_string(values.back()) + " µs): were they of one key?"};
    }
    key.durations.push_back(median);
  }
  return key;
}

IrSignal signal_of(const LearnedKey& key) {
  IrSignal signal{key.carrier_hz, key.durations, {}};
  // The stored list ends on a mark, so this space completes the last pair.
  signal.once.push_back(kSignalGapUs);
  return signal;
}

}  // namespace tvremote
