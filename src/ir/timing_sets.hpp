#pragma once

#include <array>
#include <cstdint>

namespace tvremote {

// Where the pairs of a frame stand in a Pronto text.
enum class FrameLayout : std::uint8_t {
  Repeat,      // counts 0000 0022: the frame is the repeat sequence
  Once,        // counts 0022 0000: the frame is the once sequence
  OnceRepeat,  // counts 0022 0003: the frame once, then three short repeat pairs
};

// Letter case of the hexadecimal digits of a Pronto text.
enum class LetterCase : std::uint8_t {
  Upper,
  Lower,
  UpperCarrier,  // the carrier word in upper case, every pair in lower case
};

// How one family of remotes writes a Samsung32 frame: the carrier word, the layout, the letter
// case and the six durations, all in carrier periods.
struct TimingSet {
  std::uint16_t carrier_word;
  FrameLayout layout;
  LetterCase letter_case;
  std::uint16_t leader_mark;
  std::uint16_t leader_space;
  std::uint16_t bit_mark;
  std::uint16_t zero_space;
  std::uint16_t one_space;
  std::uint16_t lead_out;
};

// The lead-out of the last repeat pair in the OnceRepeat layout.
inline constexpr std::uint16_t kOnceRepeatLeadOut = 0x0E6E;

namespace detail {
inline constexpr auto kRep = FrameLayout::Repeat;
inline constexpr auto kOnce = FrameLayout::Once;
inline constexpr auto kOnceRep = FrameLayout::OnceRepeat;
inline constexpr auto kUp = LetterCase::Upper;
inline constexpr auto kLow = LetterCase::Lower;
inline constexpr auto kMix = LetterCase::UpperCarrier;
}  // namespace detail

// The timing sets T1 to T27; T1 is element 0.
inline constexpr std::array<TimingSet, 27> kTimingSets{{
    {0x006D, detail::kRep, detail::kUp, 0x00AA, 0x00AA, 0x0014, 0x0014, 0x003F, 0x0706},       // T1
    {0x006D, detail::kRep, detail::kUp, 0x00AA, 0x00AA, 0x0014, 0x0014, 0x003F, 0x070A},       // T2
    {0x006D, detail::kOnceRep, detail::kLow, 0x00A9, 0x00A8, 0x0015, 0x0015, 0x003F, 0x0702},  // T3
    {0x006C, detail::kRep, detail::kUp, 0x00AD, 0x00AD, 0x0016, 0x0016, 0x0041, 0x06FB},       // T4
    {0x006D, detail::kRep, detail::kMix, 0x00AC, 0x00AC, 0x0016, 0x0015, 0x0040, 0x071C},      // T5
    {0x006D, detail::kRep, detail::kUp, 0x00AC, 0x00AC, 0x0017, 0x0013, 0x003E, 0x0746},       // T6
    {0x006C, detail::kRep, detail::kUp, 0x00AB, 0x00AB, 0x0016, 0x0016, 0x0040, 0x0700},       // T7
    {0x006D, detail::kRep, detail::kUp, 0x00AB, 0x00AB, 0x0014, 0x0014, 0x0040, 0x06F3},       // T8
    {0x006D, detail::kRep, detail::kUp, 0x00AB, 0x00AB, 0x0015, 0x0015, 0x0041, 0x0700},       // T9
    {0x006C, detail::kRep, detail::kUp, 0x015B, 0x00AD, 0x0016, 0x0016, 0x0041, 0x064D},    // T10
    {0x006D, detail::kRep, detail::kUp, 0x00AC, 0x00AB, 0x0015, 0x0016, 0x0041, 0x0689},    // T11
    {0x006D, detail::kRep, detail::kUp, 0x00AA, 0x00AA, 0x0014, 0x0014, 0x003F, 0x0708},    // T12
    {0x006E, detail::kRep, detail::kUp, 0x00AB, 0x00AB, 0x0014, 0x0014, 0x0040, 0x06F0},    // T13
    {0x006D, detail::kRep, detail::kUp, 0x00AB, 0x00AB, 0x0014, 0x0014, 0x0040, 0x06F2},    // T14
    {0x006D, detail::kRep, detail::kUp, 0x00AC, 0x00AC, 0x0015, 0x0015, 0x0040, 0x0689},    // T15
    {0x006D, detail::kRep, detail::kUp, 0x00AB, 0x00AB, 0x0014, 0x0014, 0x0040, 0x06F1},    // T16
    {0x006D, detail::kRep, detail::kUp, 0x0157, 0x00AC, 0x0015, 0x0016, 0x0041, 0x0689},    // T17
    {0x006D, detail::kOnce, detail::kMix, 0x00AD, 0x00AD, 0x0015, 0x0015, 0x0041, 0x0728},  // T18
    {0x006D, detail::kRep, detail::kUp, 0x00A9, 0x00A9, 0x0014, 0x0014, 0x003F, 0x0705},    // T19
    {0x006D, detail::kRep, detail::kUp, 0x00AB, 0x00AB, 0x0014, 0x0014, 0x0040, 0x06FE},    // T20
    {0x006D, detail::kRep, detail::kMix, 0x00AC, 0x00AC, 0x0015, 0x0015, 0x0040, 0x0689},   // T21
    {0x006D, detail::kRep, detail::kMix, 0x00AC, 0x00AC, 0x0015, 0x0015, 0x0040, 0x0680},   // T22
    {0x006D, detail::kRep, detail::kUp, 0x0157, 0x00AC, 0x0015, 0x0015, 0x0040, 0x0689},    // T23
    {0x006D, detail::kRep, detail::kUp, 0x00AB, 0x00AB, 0x0014, 0x0014, 0x0040, 0x0715},    // T24
    {0x006D, detail::kRep, detail::kUp, 0x00D1, 0x00D1, 0x0019, 0x0019, 0x004D, 0x08B1},    // T25
    {0x006D, detail::kRep, detail::kUp, 0x00AA, 0x00AA, 0x0014, 0x0014, 0x0040, 0x06F9},    // T26
    {0x006D, detail::kOnceRep, detail::kLow, 0x00A9, 0x00A8, 0x0015, 0x0015, 0x003F,
     0x0703},  // T27
}};

// Timing set T<number>; a number outside 1 to 27 does not compile where used in a constant.
constexpr const TimingSet& timing_set(int number) {
  return kTimingSets.at(static_cast<std::size_t>(number - 1));
}

}  // namespace tvremote
