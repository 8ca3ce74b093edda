/*
 * Checks how a type's static Instance pointer is claimed, read and released: the first claim
 * stands, a release by another object changes nothing, and reading it with no instance throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/singleton.hpp"

namespace tvremote {
namespace {

struct Jukebox {
  static inline Jukebox* Instance = nullptr;
  static constexpr std::string_view kInstanceOwner = "Jukebox";
};

TEST(CheckedInstance, AnswersTheClaimedObjectAndTellsHowToFixAMissingOne) {
  Jukebox first;
  Jukebox second;
  claim_instance(Jukebox::Instance, &first);
  claim_instance(Jukebox::Instance, &second);
  EXPECT_EQ(&checked_instance<Jukebox>(), &first);

  release_instance(Jukebox::Instance, static_cast<const Jukebox*>(&second));
  EXPECT_EQ(&checked_instance<Jukebox>(), &first) << "only the owner releases it";
  // Instance is static, so without this release the lookup below would still find an object and
  // not throw.
  release_instance(Jukebox::Instance, static_cast<const Jukebox*>(&first));

  try {
    checked_instance<Jukebox>();
    FAIL() << "a missing instance must throw";
  } catch (const std::logic_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("no Jukebox has been created"), std::string::npos) << message;
    EXPECT_NE(message.find("add one to the first scene"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace tvremote
