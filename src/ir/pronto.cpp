/*
 * Converts between Pronto text and IrSignal in both directions and keeps no state between calls.
 * Reading runs in stages: the text is split into 16-bit words, the words are checked against the
 * counts they carry themselves, and the carrier periods are then scaled to microseconds. An Error
 * from one stage ends the parse, and errors count words from 1. Writing is a single function that
 * checks the signal while it builds the text.
 */
#include "ir/pronto.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

#include "ir/nearest_whole.hpp"

namespace tvremote {
namespace {

constexpr std::size_t kHeaderWords = 4;
constexpr std::size_t kDigitsPerWord = 4;
// Error messages show at most this much of a bad word.
constexpr std::size_t kShownChars = 16;

// Digit values of the hexadecimal characters, -1 for every other byte.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
  std::array<std::int8_t, 256> values{};
  // Zero is a valid digit value, so the zeros from the braces must give way to -1 before the
  // digits go in.
  values.fill(-1);
  for (int i = 0; i < 16; ++i) {
    values[static_cast<unsigned char>("0123456789ABCDEF"[i])] = static_cast<std::int8_t>(i);
    values[static_cast<unsigned char>("0123456789abcdef"[i])] = static_cast<std::int8_t>(i);
  }
  return values;
}();

int hex_value(char c) {
  // Where char is signed, a byte such as 0xC3 would be a negative index without the cast.
  return kHexValues[static_cast<unsigned char>(c)];
}

std::string printable(char c) {
  if (c >= 0x20 && c < 0x7F) return std::string(1, c);
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
  return escaped;
}

std::string quoted(std::string_view piece) {
  std::string out = "\"";
  for (char c : piece.substr(0, kShownChars)) out += printable(c);
  if (piece.size() > kShownChars) out += "...";
  return out + "\"";
}

std::string hex_word(std::uint16_t word) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(word));
  return text;
}

// Looks for a stray character first, so "00G" is reported for its G and not for its length; the
// digit count is blamed only when every character is hexadecimal.
Error bad_word(std::string_view word, std::size_t number) {
  const std::string where = "word " + std::to_string(number) + " " + quoted(word);
  for (char c : word) {
    if (hex_value(c) < 0) {
      return Error{where + ": '" + printable(c) +
                   "' is not a hexadecimal digit; words are four hexadecimal digits separated by "
                   "single blanks"};
    }
  }
  return Error{where + " has " + std::to_string(word.size()) + " digits; expected exactly four"};
}

// What is wrong with the word that begins at `start`, word number `number`.
Error word_error(std::string_view text, std::size_t start, std::size_t number) {
  const std::size_t end = std::min(text.find(' ', start), text.size());
  if (end != start) return bad_word(text.substr(start, end - start), number);
  if (start == 0) return Error{"the text begins with a blank"};
  if (end == text.size()) {
    return Error{"the text ends with a blank after word " + std::to_string(number - 1)};
  }
  return Error{"two blanks after word " + std::to_string(number - 1) +
               "; words are separated by single blanks"};
}

Expected<std::vector<std::uint16_t>> split_words(std::string_view text) {
  if (text.empty()) {
    return Error{"the text is empty; expected four-digit hexadecimal words separated by blanks"};
  }
  std::vector<std::uint16_t> words;
  // n words take 5n - 1 characters, so this is exact for well-formed text: 9 characters give 9 / 5
  // + 1 = 2 words.
  words.reserve(text.size() / (kDigitsPerWord + 1) + 1);
  for (std::size_t start = 0;; start += kDigitsPerWord + 1) {
    const std::size_t end = start + kDigitsPerWord;
    // Also the bounds check for the four reads below: when it holds, `end` is at most the text's
    // size.
    const bool separated = end == text.size() || (end < text.size() && text[end] == ' ');
    if (!separated) return word_error(text, start, words.size() + 1);
    const int d0 = hex_value(text[start]);
    const int d1 = hex_value(text[start + 1]);
    const int d2 = hex_value(text[start + 2]);
    const int d3 = hex_value(text[start + 3]);
    // A -1 keeps the result negative whatever it is combined with, so one test covers four digits.
    // It also catches a blank inside the four characters, as in "00 0 0000", which word_error then
    // reports as a word of two digits.
    if ((d0 | d1 | d2 | d3) < 0) return word_error(text, start, words.size() + 1);
    words.push_back(static_cast<std::uint16_t>((d0 << 12) | (d1 << 8) | (d2 << 4) | d3));
    if (end == text.size()) return words;
  }
}

Expected<ProntoCode> check_header_and_split(const std::vector<std::uint16_t>& words) {
  if (words.size() < kHeaderWords) {
    return Error{"only " + std::to_string(words.size()) + (words.size() == 1 ? " word" : " words") +
                 "; a Pronto code begins with four header words (0000, carrier, once "
                 "pairs, repeat pairs)"};
  }
  if (words[0] != 0) {
    return Error{"word 1 is " + hex_word(words[0]) +
                 "; expected 0000 (a raw code with modulated carrier)"};
  }
  if (words[1] == 0) return Error{"word 2, the carrier word, is 0000; expected a non-zero carrier"};
  // A pair is two words: counts 0000 and 0022 give 0 and 68, so the text must have 4 + 0 + 68 = 72
  // words.
  const std::size_t once_words = 2 * std::size_t{words[2]};
  const std::size_t repeat_words = 2 * std::size_t{words[3]};
  if (once_words + repeat_words == 0) {
    return Error{"words 3 and 4 count no burst pairs; expected at least one"};
  }
  const std::size_t needed = kHeaderWords + once_words + repeat_words;
  if (words.size() != needed) {
    return Error{"words 3 and 4 count " + std::to_string(words[2]) + " once and " +
                 std::to_string(words[3]) + " repeat pairs, which take " + std::to_string(needed) +
                 " words; the text has " + std::to_string(words.size())};
  }
  // The exact size check above keeps both ranges inside `words`; either sequence may be empty, but
  // not both.
  const auto once_begin = words.begin() + kHeaderWords;
  const auto repeat_begin = once_begin + static_cast<std::ptrdiff_t>(once_words);
  return ProntoCode{words[1], {once_begin, repeat_begin}, {repeat_begin, words.end()}};
}

}  // namespace

Expected<ProntoCode> parse_pronto(std::string_view text) {
  TRY_VALUE(words, split_words(text));
  return check_header_and_split(words);
}

IrSignal to_signal(const ProntoCode& code) {
  if (code.carrier_word == 0) return IrSignal{};  // parse_pronto never gives one
  // Carrier word 006D is 109, a period of about 26.296 µs and a carrier of 38029 Hz; a duration
  // word 00AA, 170 periods, becomes 4470 µs.
  const double period_us = code.carrier_word * kProntoPeriodUnitUs;
  auto to_microseconds = [period_us](const std::vector<std::uint16_t>& words) {
    std::vector<std::uint32_t> durations;
    durations.reserve(words.size());
    for (std::uint16_t word : words) {
      durations.push_back(nearest_whole(word * period_us));
    }
    return durations;
  };
  return IrSignal{nearest_whole(1e6 / period_us), to_microseconds(code.once),
                  to_microseconds(code.repeat)};
}

Expected<IrSignal> pronto_to_signal(std::string_view text) {
  TRY_VALUE(code, parse_pronto(text));
  return to_signal(code);
}

Expected<std::string> pronto_text_of(const IrSignal& signal) {
  if (signal.carrier_hz == 0) return Error{"the signal has no carrier"};
  const double word = 1e6 / (signal.carrier_hz * kProntoPeriodUnitUs);
  // Tested before rounding, so the rounded word stays within 1 to 65535: it fits four digits and
  // the period below is never zero.
  if (word < 1 || word > 0xFFFF) {
    return Error{"a carrier of " + std::to_string(signal.carrier_hz) +
                 " Hz is outside what a Pronto code can say (16 Hz to 4.1 MHz)"};
  }
  const auto carrier_word = static_cast<std::uint16_t>(nearest_whole(word));
  // Taken from the rounded word, not from carrier_hz, because a reader of the text has only that
  // word to scale durations by. 38000 Hz gives 109.08, written as 006D.
  const double period_us = carrier_word * kProntoPeriodUnitUs;
  std::string text = "0000 " + hex_word(carrier_word);
  // Both counts stand in the header ahead of any duration, hence two passes over the sequences.
  for (const std::vector<std::uint32_t>* part : {&signal.once, &signal.repeat}) {
    if (part->size() % 2 != 0) {
      return Error{"a sequence of " + std::to_string(part->size()) +
                   " durations; each mark needs the space after it"};
    }
    if (part->size() / 2 > 0xFFFF) return Error{"more than 65535 burst pairs in a sequence"};
    text += " " + hex_word(static_cast<std::uint16_t>(part->size() / 2));
  }
  for (const std::vector<std::uint32_t>* part : {&signal.once, &signal.repeat}) {
    for (std::uint32_t duration : *part) {
      const double periods = duration / period_us;
      if (periods > 0xFFFF) {
        return Error{"a duration of " + std::to_string(duration) +
                     " µs is longer than a Pronto word can count at this carrier"};
      }
      // A duration under half a period would round to 0, so it is raised to 0001. The limit above
      // keeps the cast from cutting off high bits.
      text +=
          " " +
          hex_word(static_cast<std::uint16_t>(std::max<std::uint32_t>(nearest_whole(periods), 1)));
    }
  }
  return text;
}

}  // namespace tvremote
