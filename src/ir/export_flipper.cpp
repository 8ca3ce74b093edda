/*
 * Builds the text of a signals file by walking one model's entries and choosing a form for each.
 * An entry passing the plain-frame test is reduced to its device and command bytes, since nominal
 * timing reproduces it closely enough; any other is written out with its own carrier and
 * durations. Both forms take their label from the same path, which makes the key readable and then
 * shortens it to the length limit.
 */
#include "ir/export_flipper.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <variant>
#include <vector>

namespace tvremote {
namespace {

// A parsed signal is sent at the protocol's nominal timing; an entry further from it than this
// keeps its own durations.
constexpr double kPlainTolerance = 0.15;
constexpr std::size_t kFrameWords = 68;  // leader, 32 bits and the stop mark with its lead-out

// The bounds are inclusive and scale with the nominal value: 560 µs accepts 476 to 644 µs.
bool near(std::uint16_t periods, double period_us, double nominal_us) {
  return std::abs(periods * period_us - nominal_us) <= nominal_us * kPlainTolerance;
}

// The byte goes first and three zero bytes pad it to four; the 11 characters and the NUL fit the
// buffer.
std::string hex_bytes(std::uint8_t first) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X 00 00 00", static_cast<unsigned>(first));
  return text;
}

std::string durations_line(const std::vector<std::uint32_t>& durations) {
  std::string text;
  for (std::uint32_t duration : durations) {
    if (!text.empty()) text += ' ';
    text += std::to_string(duration);
  }
  return text;
}

// Shortens the longest word left ("Antenna" -> "Ant.") until the name fits.
std::string shortened(std::string name) {
  constexpr std::size_t kShortWord = 3;
  while (name.size() > kFlipperNameLimit) {
    std::size_t longest_start = 0;
    std::size_t longest_size = 0;
    for (std::size_t start = 0; start < name.size();) {
      std::size_t end = name.find(' ', start);
      if (end == std::string::npos) end = name.size();
      // The strict comparison keeps the first of equally long words.
      if (end - start > longest_size) {
        longest_start = start;
        longest_size = end - start;
      }
      start = end + 1;
    }
    // A word of four characters would become three and a dot, no shorter, so the loop could never
    // end; the name is cut off instead.
    if (longest_size <= kShortWord + 1) {
      name.resize(kFlipperNameLimit);
      while (name.ends_with(' ')) name.pop_back();
      break;
    }
    // "Input pc antenna toggle" has 23 characters; "antenna" becomes "ant.", which leaves 20.
    name.replace(longest_start + kShortWord, longest_size - kShortWord, ".");
  }
  return name;
}

}  // namespace

std::string flipper_button_name(std::string_view key) {
  return shortened(readable_key_name(key));
}

std::string readable_key_name(std::string_view key) {
  // The longer prefix must come first, or "CMD_" would match and leave "TV_" in the name.
  for (std::string_view prefix : {"CMD_TV_", "CMD_"}) {
    if (key.starts_with(prefix)) {
      key.remove_prefix(prefix.size());
      break;
    }
  }
  std::string name;
  for (char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '_') {
      name += ' ';
    } else {
      name += static_cast<char>(name.empty() ? std::toupper(byte) : std::tolower(byte));
    }
  }
  return name;
}

bool is_plain_samsung32(const CatalogueEntry& entry) {
  if (!std::holds_alternative<Samsung32Frame>(entry.frame)) return false;
  const ProntoCode& code = entry.code;
  if (!code.once.empty() && !code.repeat.empty()) return false;  // a frame and repeat pairs
  const std::vector<std::uint16_t>& words = code.once.empty() ? code.repeat : code.once;
  // The fixed indexes below rely on this length.
  if (words.size() != kFrameWords) return false;

  const std::uint16_t mark = words[2];
  std::uint16_t zero = words[3];
  std::uint16_t one = words[3];
  // Stops after the 32nd bit at index 64, because the lead-out at index 67 would otherwise be
  // taken as the longest space.
  for (std::size_t i = 2; i + 2 < words.size(); i += 2) {
    if (words[i] != mark) return false;
    zero = std::min(zero, words[i + 1]);
    one = std::max(one, words[i + 1]);
  }
  if (words[kFrameWords - 2] != mark) return false;
  // With the shortest and longest space known, any third value means irregular timing.
  for (std::size_t i = 3; i + 2 < words.size(); i += 2) {
    if (words[i] != zero && words[i] != one) return false;
  }
  const double period_us = code.carrier_word * kProntoPeriodUnitUs;
  // If all the bit spaces are equal, this fails, as no duration is near both 560 and 1690 µs.
  return near(words[0], period_us, 4500) && near(words[1], period_us, 4500) &&
         near(mark, period_us, 560) && near(zero, period_us, 560) && near(one, period_us, 1690);
}

std::string flipper_raw_signal(std::string_view name, std::uint32_t carrier_hz,
                               const std::vector<std::uint32_t>& durations) {
  return "name: " + std::string(name) + "\ntype: raw\nfrequency: " + std::to_string(carrier_hz) +
         "\nduty_cycle: 0.330000\ndata: " + durations_line(durations) + "\n";
}

std::string flipper_file(int model) {
  std::string text(kFlipperFileHeader);
  for (const CatalogueEntry* entry : entries_of_model(model)) {
    // The comment line keeps the full key, which the shortened name may lose.
    text += "# " + std::string(entry->key) + ", model " + std::to_string(model) + "\n";
    if (is_plain_samsung32(*entry)) {
      const auto& frame = std::get<Samsung32Frame>(entry->frame);
      text += "name: " + flipper_button_name(entry->key) + "\n";
      text += "type: parsed\nprotocol: Samsung32\n";
      text += "address: " + hex_bytes(frame.device) + "\n";
      text += "command: " + hex_bytes(frame.command) + "\n";
    } else {
      text += flipper_raw_signal(flipper_button_name(entry->key), entry->signal.carrier_hz,
                                 entry->sent);
    }
  }
  return text;
}

}  // namespace tvremote
