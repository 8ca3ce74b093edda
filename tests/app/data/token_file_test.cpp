/*
 * Exercises the access token kept in a data directory: the first request makes it, later requests
 * return the same one, and only an explicit renewal replaces it. A file with the wrong mode or
 * content yields an error instead of a token and keeps its bytes. Each case uses its own temporary
 * directory, so no token carries over.
 */
#include "app/data/token_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "runtime/os/os_test_support.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

TEST(TokenFileTest, TheTokenIsMadeOnceKeptPrivateAndRenewedOnlyWhenAsked) {
  TempDir dir;
  const Expected<AccessToken> made = kept_token(dir.path());
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_TRUE(AccessToken::parse(made->value()).has_value());
  struct stat info {};
  ASSERT_EQ(::stat(token_file(dir.path()).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const Expected<AccessToken> again = kept_token(dir.path());
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again->value(), made->value()) << "the address stays the same across restarts";

  const Expected<AccessToken> renewed = renew_kept_token(dir.path());
  ASSERT_TRUE(renewed.ok()) << renewed.error();
  EXPECT_NE(renewed->value(), made->value());
  // Reading once more shows that the renewal was stored and not just returned.
  EXPECT_EQ(kept_token(dir.path())->value(), renewed->value());
}

// A token file that cannot be trusted stops the start, naming the file and the way out; it is
// never replaced behind the user's back.
TEST(TokenFileTest, AFileThatIsNoPrivateTokenIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* what;
    const char* text;
    mode_t mode;
    const char* says;
  };
  for (const Case& bad : {
           // The text of this row is a well-formed token of 32 lower-case hex digits, so only mode
           // 0644 can cause the refusal. The other rows have mode 0600 and fail on their text.
           Case{"readable by others", "0123456789abcdef0123456789abcdef\n", 0644, "mode 0644"},
           Case{"too short", "0123\n", 0600, "not an access token"},
           Case{"upper case", "0123456789ABCDEF0123456789ABCDEF\n", 0600, "not an access token"},
           Case{"two lines", "0123456789abcdef0123456789abcdef\nmore\n", 0600,
                "not an access token"},
       }) {
    TempDir dir;
    const std::filesystem::path file = token_file(dir.path());
    std::ofstream(file) << bad.text;
    ASSERT_EQ(::chmod(file.c_str(), bad.mode), 0);
    const Expected<AccessToken> token = kept_token(dir.path());
    ASSERT_FALSE(token.ok()) << bad.what;
    EXPECT_THAT(token.error(), HasSubstr(file.string())) << bad.what;
    EXPECT_THAT(token.error(), HasSubstr(bad.says)) << bad.what;
    EXPECT_THAT(token.error(), HasSubstr("tvremote token --new")) << bad.what;
    std::ifstream kept(file);
    // The file is read back whole, newlines included, so even a trimmed or rewritten ending would
    // show.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), bad.text) << bad.what;
  }
}

}  // namespace
}  // namespace tvremote
