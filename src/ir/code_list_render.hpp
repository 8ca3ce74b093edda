#pragma once

// Compile-time writers of the catalogue's Pronto texts: Samsung32 frames from a timing set or
// with varied durations, RC6 mode 6 frames, and verbatim texts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "ir/nearest_whole.hpp"
#include "ir/pronto.hpp"
#include "ir/timing_sets.hpp"

namespace tvremote {

// Enough for every entry: a Samsung32 frame with its three repeat pairs is 37 pairs.
inline constexpr std::size_t kMaxRenderedPairs = 40;
inline constexpr std::size_t kMaxRenderedChars = (4 + 2 * kMaxRenderedPairs) * 5 - 1;

// A Pronto text in fixed storage, so that it can be made during compilation.
struct ProntoText {
  std::array<char, kMaxRenderedChars> chars{};
  std::size_t size = 0;

  constexpr std::string_view view() const { return {chars.data(), size}; }
};

// The durations of a Pronto text's once and repeat sequences, in carrier periods.
struct BurstWords {
  std::array<std::uint16_t, 2 * kMaxRenderedPairs> words{};
  std::size_t once_words = 0;
  std::size_t repeat_words = 0;

  constexpr std::size_t size() const { return once_words + repeat_words; }
  constexpr void push(std::uint16_t word) {
    if (size() == words.size()) throw std::length_error("too many burst pairs");
    words[size()] = word;
    ++repeat_words;
  }
  // Makes everything pushed so far the once sequence.
  constexpr void end_once() {
    once_words += repeat_words;
    repeat_words = 0;
  }
};

namespace render_detail {

constexpr char hex_digit(unsigned value, bool upper) {
  constexpr std::string_view kUpperDigits = "0123456789ABCDEF";
  constexpr std::string_view kLowerDigits = "0123456789abcdef";
  return (upper ? kUpperDigits : kLowerDigits)[value & 0xFU];
}

constexpr void append_word(ProntoText& text, std::uint16_t word, bool upper) {
  if (text.size + (text.size == 0 ? 4 : 5) > text.chars.size()) {
    throw std::length_error("Pronto text too long");
  }
  if (text.size != 0) text.chars[text.size++] = ' ';
  for (int shift = 12; shift >= 0; shift -= 4) {
    text.chars[text.size++] = hex_digit(static_cast<unsigned>(word) >> shift, upper);
  }
}

constexpr void push_pair(BurstWords& burst, std::uint16_t mark, std::uint16_t space) {
  burst.push(mark);
  burst.push(space);
}

// Deterministic spread of -1, 0 or +1 carrier periods for word `index` of a varied frame.
constexpr int spread(std::uint32_t seed, std::size_t index) {
  std::uint32_t x = seed * 0x9E3779B9U + static_cast<std::uint32_t>(index);
  x ^= x >> 16;
  x *= 0x7FEB352DU;
  x ^= x >> 15;
  x *= 0x846CA68BU;
  x ^= x >> 16;
  return static_cast<int>(x % 3U) - 1;
}

// Carrier periods in `microseconds` at carrier word `carrier_word`, rounded.
constexpr std::uint16_t periods(double microseconds, std::uint16_t carrier_word) {
  const double period_us = carrier_word * kProntoPeriodUnitUs;
  return static_cast<std::uint16_t>(nearest_whole(microseconds / period_us));
}

}  // namespace render_detail

// Writes "0000", the carrier word, the pair counts and the pairs, in `letter_case`.
constexpr ProntoText format_pronto(std::uint16_t carrier_word, LetterCase letter_case,
                                   const BurstWords& burst) {
  ProntoText text;
  const bool upper_pairs = letter_case == LetterCase::Upper;
  render_detail::append_word(text, 0x0000, true);
  render_detail::append_word(text, carrier_word, letter_case != LetterCase::Lower);
  render_detail::append_word(text, static_cast<std::uint16_t>(burst.once_words / 2), true);
  render_detail::append_word(text, static_cast<std::uint16_t>(burst.repeat_words / 2), true);
  for (std::size_t i = 0; i < burst.size(); ++i) {
    render_detail::append_word(text, burst.words[i], upper_pairs);
  }
  return text;
}

// The 34 pairs of a Samsung32 frame (device, device, command, ~command, least significant bit
// first) in the timing set's layout; OnceRepeat adds its three repeat pairs.
constexpr BurstWords samsung32_burst(const TimingSet& timing, std::uint8_t device,
                                     std::uint8_t command) {
  BurstWords burst;
  render_detail::push_pair(burst, timing.leader_mark, timing.leader_space);
  const std::array<std::uint8_t, 4> bytes{device, device, command,
                                          static_cast<std::uint8_t>(~command)};
  for (std::uint8_t byte : bytes) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool one = ((byte >> bit) & 1) != 0;
      render_detail::push_pair(burst, timing.bit_mark, one ? timing.one_space : timing.zero_space);
    }
  }
  render_detail::push_pair(burst, timing.bit_mark, timing.lead_out);
  if (timing.layout == FrameLayout::Repeat) return burst;
  burst.end_once();
  if (timing.layout == FrameLayout::OnceRepeat) {
    render_detail::push_pair(burst, timing.leader_mark, timing.leader_space);
    render_detail::push_pair(burst, timing.bit_mark, timing.bit_mark);
    render_detail::push_pair(burst, timing.bit_mark, kOnceRepeatLeadOut);
  }
  return burst;
}

constexpr ProntoText render_samsung32(const TimingSet& timing, std::uint8_t device,
                                      std::uint8_t command) {
  return format_pronto(timing.carrier_word, timing.letter_case,
                       samsung32_burst(timing, device, command));
}

// A Samsung32 frame at the protocol's nominal timing for `carrier_word` whose every word is
// moved by up to one carrier period, as a real remote's durations spread. The same seed and
// frame give the same text.
struct VariedSamsung32 {
  std::uint8_t device;
  std::uint8_t command;
  std::uint16_t carrier_word;
  LetterCase letter_case;
  FrameLayout layout;
  std::uint32_t seed;
};

constexpr ProntoText render_varied_samsung32(const VariedSamsung32& frame) {
  using render_detail::periods;
  // 4.5 ms leader mark and space, 560 µs bit mark and zero space, 1.69 ms one space, 47 ms
  // lead-out.
  const TimingSet nominal{
      frame.carrier_word,
      frame.layout,
      frame.letter_case,
      periods(4500, frame.carrier_word),
      periods(4500, frame.carrier_word),
      periods(560, frame.carrier_word),
      periods(560, frame.carrier_word),
      periods(1690, frame.carrier_word),
      periods(47000, frame.carrier_word),
  };
  BurstWords burst = samsung32_burst(nominal, frame.device, frame.command);
  // The fixed lead-out of the repeat pairs keeps its value.
  const std::size_t varied_words =
      frame.layout == FrameLayout::OnceRepeat ? burst.size() - 1 : burst.size();
  for (std::size_t i = 0; i < varied_words; ++i) {
    burst.words[i] =
        static_cast<std::uint16_t>(burst.words[i] + render_detail::spread(frame.seed, i));
  }
  return format_pronto(frame.carrier_word, frame.letter_case, burst);
}

// RC6 mode 6 with 32 information bits: carrier word 0073, unit 0010 periods, all upper case,
// repeat-only. Neighbouring halves of one level merge; the lead-out takes a trailing space half.
constexpr ProntoText render_rc6_mode6(const std::array<std::uint8_t, 4>& information) {
  constexpr std::uint16_t kCarrier = 0x0073;
  constexpr std::uint16_t kUnit = 0x0010;
  constexpr std::uint16_t kLeadOut = 0x09CD;

  // Runs of one level in units; even indexes are marks.
  std::array<std::uint16_t, 2 * kMaxRenderedPairs> runs{};
  std::size_t count = 0;
  auto level = [&](bool mark, std::uint16_t units) {
    const bool same_level = count != 0 && ((count - 1) % 2 == 0) == mark;
    if (same_level) {
      runs[count - 1] = static_cast<std::uint16_t>(runs[count - 1] + units);
      return;
    }
    if (count == runs.size()) throw std::length_error("too many RC6 halves");
    runs[count++] = units;
  };
  auto bit = [&](bool one, std::uint16_t width) {
    level(one, width);
    level(!one, width);
  };

  level(true, 6);
  level(false, 2);
  bit(true, 1);  // start bit
  bit(true, 1);  // mode 6: 1 1 0
  bit(true, 1);
  bit(false, 1);
  bit(false, 2);  // trailer bit at double width
  for (std::uint8_t byte : information) {
    for (int i = 7; i >= 0; --i) bit(((byte >> i) & 1) != 0, 1);
  }

  std::uint16_t lead_out = kLeadOut;
  if (count % 2 == 0) lead_out = static_cast<std::uint16_t>(lead_out + runs[--count] * kUnit);
  BurstWords burst;
  for (std::size_t i = 0; i < count; ++i) burst.push(static_cast<std::uint16_t>(runs[i] * kUnit));
  burst.push(lead_out);
  return format_pronto(kCarrier, LetterCase::Upper, burst);
}

constexpr ProntoText copy_verbatim(std::string_view verbatim) {
  ProntoText text;
  if (verbatim.size() > text.chars.size()) throw std::length_error("Pronto text too long");
  for (char c : verbatim) text.chars[text.size++] = c;
  return text;
}

}  // namespace tvremote
