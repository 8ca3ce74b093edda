/*
 * Feeds JSON text to read_json_record through one NlohmannJsonReader and checks either the filled
 * AdUnits or the error text. A table pairs each JSON name with the struct member that receives it,
 * and a defaults record supplies whatever the text leaves out. The cases run from exact name
 * matching and escapes to malformed text, wrong types and extreme nesting.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "runtime/os/nlohmann_json_reader.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;

// Shaped like the ad unit file the app downloads.
struct AdUnits {
  std::string AppID;
  std::string BannerID;
  std::string InterstitialID;
  std::string RewardID;
};

constexpr std::array kAdUnitsMembers{
    JsonMember<AdUnits>{"AppID", &AdUnits::AppID},
    JsonMember<AdUnits>{"BannerID", &AdUnits::BannerID},
    JsonMember<AdUnits>{"InterstitialID", &AdUnits::InterstitialID},
    JsonMember<AdUnits>{"RewardID", &AdUnits::RewardID},
};

class JsonRecordRead : public ::testing::Test {
 protected:
  Expected<AdUnits> read(std::string_view text, AdUnits defaults = {}) {
    return read_json_record(reader_, text, kAdUnitsMembers, std::move(defaults));
  }
  NlohmannJsonReader reader_;
};

TEST_F(JsonRecordRead, MembersAreReadByExactName) {
  // "bannerid" differs from the table's name by case alone and must not overwrite BannerID.
  // "Extra" has no table entry, so its being a number is no error.
  const Expected<AdUnits> units = read(R"({
    "AppID": "ca-app-pub-1~2", "BannerID": "ca-app-pub-1/3",
    "InterstitialID": "ca-app-pub-1/4", "RewardID": "ca-app-pub-1/5",
    "bannerid": "wrong case", "Extra": 12
  })");
  ASSERT_TRUE(units.ok()) << units.error();
  EXPECT_EQ(units->AppID, "ca-app-pub-1~2");
  EXPECT_EQ(units->BannerID, "ca-app-pub-1/3");
  EXPECT_EQ(units->InterstitialID, "ca-app-pub-1/4");
  EXPECT_EQ(units->RewardID, "ca-app-pub-1/5");
}

TEST_F(JsonRecordRead, MissingMembersKeepTheRecordsDefaults) {
  // An empty string in the text counts as a value, so BannerID becomes "" and not "banner".
  // "RewardId" misses by case, which leaves "reward" in place.
  const Expected<AdUnits> units = read(R"({"BannerID": "", "bannerID": "x", "RewardId": "y"})",
                                       AdUnits{"app", "banner", "interstitial", "reward"});
  ASSERT_TRUE(units.ok()) << units.error();
  EXPECT_EQ(units->AppID, "app");
  EXPECT_EQ(units->BannerID, "");
  EXPECT_EQ(units->InterstitialID, "interstitial");
  EXPECT_EQ(units->RewardID, "reward");
}

TEST_F(JsonRecordRead, StringEscapesAreDecoded) {
  const Expected<AdUnits> units = read(R"({"AppID": "a\/b \u00e9 \ud83d\udcfa \"q\""})");
  ASSERT_TRUE(units.ok()) << units.error();
  EXPECT_EQ(units->AppID, "a/b \xC3\xA9 \xF0\x9F\x93\xBA \"q\"");
}

TEST_F(JsonRecordRead, BadInputIsAnErrorThatNamesTheProblem) {
  struct Case {
    std::string text;
    std::string problem;
  };
  // Byte positions count from 1: in {"AppID": "a",} the brace after the comma is byte 15. The
  // trailing text fails at byte 18, where "tra" departs from "true". The last case shows that a
  // number too large for a double fails the whole read, even under a name the table lacks.
  const Case cases[] = {
      {"", "malformed JSON at byte 1"},
      {R"({"AppID": "a",})", "malformed JSON at byte 15"},
      {R"({"AppID": "a"} trailing)", "malformed JSON at byte 18"},
      {"{\"AppID\": \"\xff\"}", "malformed JSON at byte 12"},
      {"<html>Not Found</html>", "malformed JSON at byte 1"},
      {R"(["AppID", "a"])", "expected a JSON object, got array"},
      {R"("ca-app-pub-1~2")", "expected a JSON object, got string"},
      {"null", "expected a JSON object, got null"},
      {R"({"BannerID": 42})", "JSON member \"BannerID\": expected a string, got number"},
      {R"({"RewardID": null})", "JSON member \"RewardID\": expected a string, got null"},
      {R"({"AppID": "a", "Other": 3371e14513})", "unreadable JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Expected<AdUnits> units = read(c.text);
    ASSERT_FALSE(units.ok());
    EXPECT_THAT(units.error(), HasSubstr(c.problem));
  }
}

TEST_F(JsonRecordRead, DeeplyNestedInputIsReadWithoutExhaustingTheStack) {
  // The brackets balance, so this is valid JSON 200,000 levels deep under a name the table lacks.
  // Code that recursed once per level, while parsing or while freeing the result, could run out of
  // stack here.
  const std::string nested = std::string(200'000, '[') + std::string(200'000, ']');
  const Expected<AdUnits> units = read(R"({"AppID": "a", "deep": )" + nested + "}");
  ASSERT_TRUE(units.ok()) << units.error();
  EXPECT_EQ(units->AppID, "a");
}

}  // namespace
}  // namespace tvremote
