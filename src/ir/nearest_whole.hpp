#pragma once

#include <cstdint>

namespace tvremote {

// The whole number nearest to a non-negative `value` below 2^32, a half rounded up. Unlike
// std::lround it works in constant expressions and inline; unlike a cast of `value + 0.5`, whose
// sum may round up first, it is exact (0.49999999999999994 gives 0).
constexpr std::uint32_t nearest_whole(double value) {
  const auto whole = static_cast<std::uint32_t>(value);
  return value - whole >= 0.5 ? whole + 1 : whole;
}

}  // namespace tvremote
