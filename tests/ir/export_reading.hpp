#pragma once

// Reading the exports back in tests: lines, cells, numbers, and the frame a receiver reads.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ir/ir_decode.hpp"

namespace tvremote::export_reading {

using Durations = std::vector<std::uint32_t>;

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// Whole numbers only; anything else fails the test that reads it.
inline std::uint32_t number(const std::string& text, int base = 10) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  EXPECT_TRUE(error == std::errc{} && end == text.data() + text.size()) << '"' << text << '"';
  return value;
}

inline Durations numbers(const std::string& text) {
  Durations values;
  for (const std::string& word : split(text, ' ')) values.push_back(number(word));
  return values;
}

// The long space that ends a frame, as a receiver tells frames apart.
inline constexpr std::uint32_t kLeadOutUs = 20'000;

// The first frame of a sent signal, as a receiver reads it: up to the first long space, or to
// the silence after the signal.
inline IrFrame decoded(const Durations& sent, std::uint32_t carrier_hz) {
  Durations durations;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    durations.push_back(sent[i]);
    if (i % 2 == 1 && sent[i] >= kLeadOutUs) break;
  }
  if (durations.size() % 2 == 1) durations.push_back(100'000);
  const auto frame = decode_ir_signal(IrSignal{carrier_hz, durations, {}});
  EXPECT_TRUE(frame) << frame.error();
  return frame ? *frame : IrFrame{};
}

}  // namespace tvremote::export_reading
