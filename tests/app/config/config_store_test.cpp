/*
 * Checks how the config sets the simulated answers for store reviews and updates, under
 * [sim.review] and [sim.update], and the startAtStart flag of [InAppReviewMy]. Keys that are
 * absent keep their built-in values, and numeric codes in the text come out as enumerators. Bad
 * values are refused with a message that gives the full dotted key.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/config/config.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;

const std::filesystem::path kSource = "/etc/tvremote/tvremote.toml";

TEST(StoreConfigTest, MissingSectionsKeepTheBuiltInAnswers) {
  const auto config = parse_config("", kSource);
  ASSERT_TRUE(config.ok()) << config.error();
  // The fields stand in the order request error, launch error, latency in milliseconds.
  EXPECT_EQ(config->store_sim.review,
            (ReviewSimSettings{ReviewErrorCode::NoError, ReviewErrorCode::NoError, 500}));
  // An update without a request error is an empty optional, while a review uses its NoError
  // enumerator for the same case.
  EXPECT_EQ(config->store_sim.update,
            (UpdateSimSettings{UpdateAvailability::NoUpdate, std::nullopt, 500}));
  EXPECT_TRUE(config->scenes.start_at_start);

  const std::filesystem::path repo = std::filesystem::path(TVREMOTE_SOURCE_DIR);
  const auto example = load_config(repo / "config" / "tvremote.example.toml");
  ASSERT_TRUE(example.ok()) << example.error();
  EXPECT_EQ(example->store_sim, config->store_sim) << "the shipped example shows the defaults";
  EXPECT_EQ(example->scenes.start_at_start, config->scenes.start_at_start);
}

TEST(StoreConfigTest, ReadsEveryKey) {
  // Several values sit on the very edge of their range, which shows that the limits are inclusive:
  // 3 for the review request_error, 13 for the update request_error, and 0 and 60000 for the two
  // latencies.
  const auto config = parse_config(R"(
[InAppReviewMy]
startAtStart = false
[sim.review]
request_error = 3
launch_error = 2
latency_ms = 0
[sim.update]
availability = 2
request_error = 13
latency_ms = 60000
)",
                                   kSource);
  ASSERT_TRUE(config.ok()) << config.error();
  EXPECT_FALSE(config->scenes.start_at_start);
  EXPECT_EQ(config->store_sim.review, (ReviewSimSettings{ReviewErrorCode::PlayStoreNotFound,
                                                         ReviewErrorCode::ErrorLaunchingFlow, 0}));
  EXPECT_EQ(config->store_sim.update,
            (UpdateSimSettings{UpdateAvailability::UpdateAvailable,
                               UpdateErrorCode::ErrorAppNotOwned, 60000}));
}

TEST(StoreConfigTest, RefusesBadValuesNamingTheKey) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Many rows lie one step outside a limit: 4 where 3 is the highest code, 14 where it is 13, and
  // 60001 where it is 60000. The value 99999999999 does not fit in 32 bits and must get the same
  // range message as 14, not be cut down to a small number that passes. Enumerator names are
  // refused too; only numbers are read.
  const Case cases[] = {
      {"sim = 1", "key \"sim\": must be a table"},
      {"[sim.reviews]\nlatency_ms = 1", "key \"sim.reviews\": unknown key"},
      {"[sim]\nreview = 2", "key \"sim.review\": must be a table"},
      {"[sim.review]\nlaunch = 1", "key \"sim.review.launch\": unknown key"},
      {"[sim.review]\nrequest_error = 4",
       "key \"sim.review.request_error\": must be a whole number from 0 to 3"},
      {"[sim.review]\nlaunch_error = -1",
       "key \"sim.review.launch_error\": must be a whole number from 0 to 3"},
      {"[sim.review]\nlaunch_error = \"ErrorLaunchingFlow\"",
       "key \"sim.review.launch_error\": must be a whole number"},
      {"[sim.review]\nlatency_ms = 60001",
       "key \"sim.review.latency_ms\": must be a whole number from 0 to 60000"},
      {"[sim.update]\nlatency_ms = 0.5", "key \"sim.update.latency_ms\": must be a whole number"},
      {"[sim.update]\navailability = 4",
       "key \"sim.update.availability\": must be a whole number from 0 to 3"},
      {"[sim.update]\nrequest_error = 14",
       "key \"sim.update.request_error\": must be a whole number from 0 to 13"},
      {"[sim.update]\nrequest_error = 99999999999",
       "key \"sim.update.request_error\": must be a whole number from 0 to 13"},
      {"[sim.update]\nfill = 1", "key \"sim.update.fill\": unknown key"},
      {"[InAppReviewMy]\nstartAtStart = 1", "key \"InAppReviewMy.startAtStart\": must be true"},
      {"[InAppReviewMy]\nstart = true", "key \"InAppReviewMy.start\": unknown key"},
  };
  for (const Case& c : cases) {
    const auto config = parse_config(c.text, kSource);
    ASSERT_FALSE(config.ok()) << c.text;
    // The path is written out here together with the word before it and the colon after it, so the
    // start of the message is pinned as well as the key.
    EXPECT_THAT(config.error(), HasSubstr("config /etc/tvremote/tvremote.toml: ")) << c.text;
    EXPECT_THAT(config.error(), HasSubstr(c.message)) << c.text;
  }
}

}  // namespace
}  // namespace tvremote
