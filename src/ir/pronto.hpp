#pragma once

// Pronto hex codes of the raw kind: "0000", the carrier word N, the once and repeat pair counts,
// then the pairs, all as four-digit hexadecimal words separated by single blanks. The carrier
// is 1 000 000 / (N × 0.241246) Hz and every duration is counted in carrier periods.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expected.hpp"
#include "platform/ir_signal.hpp"

namespace tvremote {

// Microseconds of one carrier period per unit of the carrier word.
inline constexpr double kProntoPeriodUnitUs = 0.241246;

// A parsed Pronto code; the sequences alternate mark and space, mark first, in carrier periods.
struct ProntoCode {
  std::uint16_t carrier_word = 0;
  std::vector<std::uint16_t> once;
  std::vector<std::uint16_t> repeat;

  bool operator==(const ProntoCode&) const = default;
};

// Checks every rule of the form and says which word breaks which rule. Either letter case.
Expected<ProntoCode> parse_pronto(std::string_view text);

// Carrier in Hz and durations in µs, each rounded to the nearest whole number.
IrSignal to_signal(const ProntoCode& code);

Expected<IrSignal> pronto_to_signal(std::string_view text);

// The Pronto text of a signal, upper case, each duration the nearest whole number of carrier
// periods (at least one). Refused, with the reason: no carrier, a carrier that no carrier word
// gives, a sequence of odd length, or a duration longer than 65535 periods.
Expected<std::string> pronto_text_of(const IrSignal& signal);

}  // namespace tvremote
