#pragma once

// How each catalogue entry is made; the rows of code_list_keys.hpp are written with the
// helpers below.

#include <cstdint>
#include <string_view>
#include <variant>

#include "ir/code_list_render.hpp"
#include "ir/timing_sets.hpp"

namespace tvremote {

inline constexpr std::uint8_t kSamsungTvDevice = 0x07;

// A Samsung32 frame of the TV device written with timing set T<set>.
struct TimingSetEntry {
  int set;
  std::uint8_t command;
};

// An RC6 mode 6 frame; the model bit is the top bit of the third information byte.
struct Rc6Entry {
  std::uint8_t command;
  std::uint8_t model_bit;
};

struct VerbatimEntry {
  std::string_view text;
};

using CodeEntry = std::variant<TimingSetEntry, Rc6Entry, VerbatimEntry, VariedSamsung32>;

constexpr CodeEntry timing(int set, std::uint8_t command) {
  return TimingSetEntry{set, command};
}
constexpr CodeEntry rc6(std::uint8_t command, std::uint8_t model_bit) {
  return Rc6Entry{command, model_bit};
}
constexpr CodeEntry verbatim(std::string_view text) {
  return VerbatimEntry{text};
}
constexpr CodeEntry varied(std::uint8_t device, std::uint8_t command, std::uint16_t carrier_word,
                           LetterCase letter_case, FrameLayout layout, std::uint32_t seed) {
  return VariedSamsung32{device, command, carrier_word, letter_case, layout, seed};
}

constexpr ProntoText render_entry(const CodeEntry& entry) {
  if (const auto* t = std::get_if<TimingSetEntry>(&entry)) {
    return render_samsung32(timing_set(t->set), kSamsungTvDevice, t->command);
  }
  if (const auto* r = std::get_if<Rc6Entry>(&entry)) {
    const auto third = static_cast<std::uint8_t>(0x27 | (r->model_bit << 7));
    return render_rc6_mode6({0x80, 0x41, third, r->command});
  }
  if (const auto* v = std::get_if<VerbatimEntry>(&entry)) return copy_verbatim(v->text);
  return render_varied_samsung32(std::get<VariedSamsung32>(entry));
}

}  // namespace tvremote
