#include "platform/shared_library.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace tvremote {
namespace {

using ::testing::HasSubstr;

TEST(SharedLibrary, FindsTheFunctionsOfALoadedLibrary) {
  Expected<SharedLibrary> library = SharedLibrary::open("libc.so.6");
  ASSERT_TRUE(library.ok()) << library.error();
  decltype(&std::strlen) length = nullptr;
  library.value().find("strlen", length);
  ASSERT_TRUE(library->all_found().ok());
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length("remote"), 6u);
}

TEST(SharedLibrary, SaysWhichLibraryOrFunctionIsMissing) {
  const Expected<SharedLibrary> missing = SharedLibrary::open("libtvremote-none.so.9");
  ASSERT_FALSE(missing.ok());
  EXPECT_THAT(missing.error(), HasSubstr("cannot load libtvremote-none.so.9: "));

  Expected<SharedLibrary> library = SharedLibrary::open("libc.so.6");
  ASSERT_TRUE(library.ok()) << library.error();
  decltype(&std::strlen) first = &std::strlen;
  decltype(&std::strlen) second = &std::strlen;
  library.value().find("tvremote_no_such_function", first);
  library.value().find("tvremote_nor_this_one", second);
  EXPECT_EQ(first, nullptr);
  const Expected<void> found = library->all_found();
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error(), "libc.so.6 has no tvremote_no_such_function");
}

}  // namespace
}  // namespace tvremote
