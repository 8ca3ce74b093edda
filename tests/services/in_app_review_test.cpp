/*
 * Checks when InAppReviewMy asks the store for a review prompt, what it counts and which toasts it
 * shows. A run goes in two steps: a request that yields a token, then a launch that uses it.
 * ReviewRig starts the app on a scripted service that answers only when told to, and the component
 * acts on an answer in a later frame, so the tests alternate answers and frames. The shown count
 * lives in the app's store and can be preset there; the pending token is a field shared by all
 * runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/singleton.hpp"
#include "services/store_scene.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

using Strings = std::vector<std::string>;

// The stored count of shown prompts; a missing key reads as 0.
constexpr const char* kShownKey = "InAppReviewShown";

// The review component in a scene of its own on the scripted store, started.
class ReviewRig {
 public:
  // Starts the app at once, so anything that must be set before start-up needs an AppDriver built
  // by hand.
  explicit ReviewRig(StoreScene scene) : app_(with_store_scene(scene)) { app_.start(); }

  void show() { checked_instance<InAppReviewMy>().ShowInAppReview(); }
  int shown_count() { return app_.store().get_int(kShownKey, 0); }

  AppDriver& app() { return app_; }
  ScriptedReviewService& service() { return app_.review_service(); }

 private:
  AppDriver app_;
};

// All four flag combinations are tried, and only both together make a request.
TEST(InAppReviewStartTest, AsksBeforeTheFirstFrameOnlyInTestingBuildsWithStartAtStart) {
  struct Case {
    bool isTesting;
    bool startAtStart;
    std::size_t requests;
  };
  for (const Case c :
       {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 0}, Case{false, false, 0}}) {
    SCOPED_TRACE(build_name(c.isTesting) + (c.startAtStart ? ", startAtStart" : ""));
    ReviewRig rig({.isTesting = c.isTesting, .startAtStart = c.startAtStart});
    // A second of running time would reveal a request that comes late.
    rig.app().advance(1.0);
    EXPECT_EQ(rig.service().requests_made(), c.requests);
    EXPECT_TRUE(rig.app().take_toasts().empty()) << "this path shows nothing of its own";
  }
}

TEST(InAppReviewStartTest, StartAtStartMakesNoConnectivityCheck) {
  AppDriver app(with_store_scene({.isTesting = true, .startAtStart = true}));
  // Must come before start, because the request is made during start-up. No frame is run before
  // the check, so it is already out by then.
  app.set_internet_reachable(false);
  app.start();
  EXPECT_EQ(app.review_service().requests_made(), 1u);
}

// One run of ShowInAppReview on a connected device, the store answering as a case says.
struct RunCase {
  const char* name;
  ReviewErrorCode request;
  std::optional<ReviewErrorCode> launch;  // none: no launch may follow
  // Whether the stored count must rise by one.
  bool counted;
  Strings testing_toasts;
};

// Each case runs in a testing and in a release build. Only the toasts may differ between them;
// requests, launches and the count must not.
class InAppReviewRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(InAppReviewRunTest, CountsOnlyAPromptShownWithoutErrorAndNamesEachFailure) {
  const RunCase& c = GetParam();
  for (const bool testing : {true, false}) {
    SCOPED_TRACE(build_name(testing));
    ReviewRig rig({.isTesting = testing, .startAtStart = false});
    // Starting from 4 tells the outcomes apart: 5 is a counted prompt, 4 an uncounted one, and 1
    // would mean the old count was lost.
    rig.app().store().set_int(kShownKey, 4);

    rig.show();
    EXPECT_EQ(rig.service().requests_made(), 1u) << "the request starts at once";
    rig.app().frame();
    rig.service().answer_request(c.request);
    rig.app().frame();
    // Fatal, because the next step answers a launch and needs one to be open.
    ASSERT_EQ(rig.service().launches_made(), c.launch ? 1u : 0u);
    if (c.launch) {
      EXPECT_TRUE(checked_instance<InAppReviewMy>()._playReviewInfo.has_value())
          << "the token is held while the prompt is up";
      rig.service().answer_launch(*c.launch);
      rig.app().frame();
    }

    // The token must be gone after every outcome, whether the request failed, the launch failed or
    // the prompt was shown.
    EXPECT_FALSE(checked_instance<InAppReviewMy>()._playReviewInfo.has_value());
    EXPECT_EQ(rig.shown_count(), c.counted ? 5 : 4);
    EXPECT_EQ(rig.app().take_toasts(), testing ? c.testing_toasts : Strings{});
    rig.app().advance(1.0);
    // One request and one launch make 2; a failed request leaves 1. More after a second would be a
    // retry.
    EXPECT_EQ(rig.service().requests_made() + rig.service().launches_made(), c.launch ? 2u : 1u)
        << "nothing is retried";
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, InAppReviewRunTest,
                         ::testing::Values(RunCase{"Shown",
                                                   ReviewErrorCode::NoError,
                                                   ReviewErrorCode::NoError,
                                                   true,
                                                   {"Show in app review"}},
                                           RunCase{"RequestFails",
                                                   ReviewErrorCode::ErrorRequestingFlow,
                                                   std::nullopt,
                                                   false,
                                                   {"Show in app review", "ErrorRequestingFlow"}},
                                           RunCase{"RequestFindsNoStore",
                                                   ReviewErrorCode::PlayStoreNotFound,
                                                   std::nullopt,
                                                   false,
                                                   {"Show in app review", "PlayStoreNotFound"}},
                                           RunCase{"LaunchFails",
                                                   ReviewErrorCode::NoError,
                                                   ReviewErrorCode::ErrorLaunchingFlow,
                                                   false,
                                                   {"Show in app review", "ErrorLaunchingFlow"}},
                                           RunCase{"LaunchFindsNoStore",
                                                   ReviewErrorCode::NoError,
                                                   ReviewErrorCode::PlayStoreNotFound,
                                                   false,
                                                   {"Show in app review", "PlayStoreNotFound"}}),
                         [](const ::testing::TestParamInfo<RunCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(InAppReviewTest, EachShownPromptAddsOneFromZeroAndTheCountStopsAtTheLargestValue) {
  ReviewRig rig({.isTesting = false, .startAtStart = false});
  // One complete successful run. The frame after each step lets the component move on before the
  // next answer is given.
  const auto run_shown = [&rig] {
    rig.show();
    rig.app().frame();
    rig.service().answer_request();
    rig.app().frame();
    rig.service().answer_launch();
    rig.app().frame();
  };
  run_shown();
  EXPECT_EQ(rig.shown_count(), 1);
  run_shown();
  EXPECT_EQ(rig.shown_count(), 2);

  const std::int32_t largest = std::numeric_limits<std::int32_t>::max();
  // Adding one to 2147483647 would overflow a 32-bit integer, so the count must stay there
  // although the prompt was shown.
  rig.app().store().set_int(kShownKey, largest);
  run_shown();
  EXPECT_EQ(rig.shown_count(), largest);
}

TEST(InAppReviewTest, WithoutAConnectionNothingIsAskedAndOnlyTestingBuildsSaySo) {
  for (const bool testing : {true, false}) {
    SCOPED_TRACE(build_name(testing));
    ReviewRig rig({.isTesting = testing, .startAtStart = false});
    rig.app().set_internet_reachable(false);
    rig.show();
    rig.app().advance(1.0);
    // Not even a client is made, so the connection is checked before the service is touched.
    EXPECT_EQ(rig.service().clients_made(), 0u);
    EXPECT_EQ(rig.service().requests_made(), 0u);
    EXPECT_EQ(rig.app().take_toasts(),
              testing ? Strings{"No internet connection  InApp Review"} : Strings{});
  }
}

// Two runs are open at once and are answered separately, to show which state belongs to a run and
// which is shared.
TEST(InAppReviewTest, OverlappingRunsEachGoTheirWayAndEachShownPromptCounts) {
  ReviewRig rig({.isTesting = false, .startAtStart = false});
  rig.show();
  rig.show();
  rig.app().frame();
  EXPECT_EQ(rig.service().clients_made(), 2u) << "each run makes its own client";
  EXPECT_EQ(rig.service().open_requests(), 2u) << "no guard holds the second run back";

  // Both requests are answered before the next frame. The launches must carry the tokens in the
  // same order, so neither run takes the other's.
  const ReviewFlowToken first = rig.service().answer_request();
  const ReviewFlowToken second = rig.service().answer_request();
  rig.app().frame();
  ASSERT_EQ(rig.service().launches_made(), 2u);
  EXPECT_EQ(rig.service().launched_tokens()[0].id, first.id);
  EXPECT_EQ(rig.service().launched_tokens()[1].id, second.id);

  // Ends one run while the other prompt is still up. The shared field is then empty, yet the
  // second run must still finish and raise the count from 1 to 2.
  rig.service().answer_launch();
  rig.app().frame();
  EXPECT_EQ(rig.shown_count(), 1);
  EXPECT_FALSE(checked_instance<InAppReviewMy>()._playReviewInfo.has_value())
      << "the runs share the field: the first to finish clears it";
  rig.service().answer_launch();
  rig.app().frame();
  EXPECT_EQ(rig.shown_count(), 2);
}

}  // namespace
}  // namespace tvremote::testing_support
