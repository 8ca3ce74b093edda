/*
 * Checks that an Expected<int> can be made from a plain value or an Error, and that ok() tells
 * them apart.
 */
#include <gtest/gtest.h>

#include "platform/expected.hpp"

namespace tvremote {
namespace {

TEST(Expected, HoldsValueOrError) {
  Expected<int> good = 3;
  Expected<int> bad = Error{"word 2: expected four hex digits"};
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 3);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "word 2: expected four hex digits");
}

}  // namespace
}  // namespace tvremote
