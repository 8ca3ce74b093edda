#include "ir/nearest_whole.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace tvremote {
namespace {

TEST(NearestWhole, RoundsHalvesUpAndNeverRoundsTheSumInstead) {
  struct Case {
    double value;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {0.0, 0},
      {0.5, 1},
      {1.4999, 1},
      {2.5, 3},
      {26.3, 26},
      // value + 0.5 is 1.0 in doubles, so a cast of the sum gives 1.
      {std::nextafter(0.5, 0.0), 0},
      {4294967294.5, 4294967295u},
  };
  for (const Case& c : cases) EXPECT_EQ(nearest_whole(c.value), c.expected) << c.value;
  static_assert(nearest_whole(37.5) == 38, "usable in constant expressions");
}

}  // namespace
}  // namespace tvremote
