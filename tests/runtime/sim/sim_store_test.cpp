/*
 * Drives the simulated in-app review and update services through a whole app, playing both the
 * app's code and the user. A client call returns a Pending value at once, and the tests poll it
 * with done() while they move the app's time on. A flow that starts puts an entry on the prompt
 * board and stays pending until that entry is closed. Closing only posts the answer, so a further
 * frame has to run before it can be read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

using Json = nlohmann::ordered_json;

// In seconds, and equal to the latency_ms of 200 that the tests configure. Change the two
// together, or wait_out_latency() no longer waits long enough.
constexpr double kLatency = 0.2;

// The app's simulated store services on an empty scene, driven by hand.
class SimStoreRig {
 public:
  // The scene builds no objects, because the services are reached through the engine and need
  // nothing in the scene.
  explicit SimStoreRig(StoreSimSettings settings)
      : app_({.simulated_store = settings,
              .scenes = {{"blank", [](SceneObject&) {}}},
              .first_scene = "blank"}) {
    app_.start();
  }

  // Each call makes a new client that the caller owns, which lets a test drop a client while its
  // operation is still running.
  std::unique_ptr<StoreReviewClient> review_client() {
    return app_.engine().review_service().create_client();
  }
  std::unique_ptr<StoreUpdateClient> update_client() {
    return app_.engine().update_service().create_client();
  }
  std::vector<Json> prompts() { return app_.store_prompts().list(); }
  // Plays the user closing a prompt. A failed ASSERT leaves just this helper, and the calling test
  // goes on.
  void close(const std::string& id) {
    ASSERT_EQ(app_.store_prompts().act(id, OverlayAction::Close), OverlayOutcome::Done);
  }
  // Past one latency, and the frame that runs the answer posted then.
  void wait_out_latency() { app_.advance(kLatency + 0.05); }

  AppDriver& app() { return app_; }

 private:
  AppDriver app_;
};

ReviewSimSettings review_settings(ReviewErrorCode request, ReviewErrorCode launch) {
  return {.request_error = request, .launch_error = launch, .latency_ms = 200};
}

TEST(SimStoreReviewTest, AnswersAfterItsLatencyAndNeverInsideTheCall) {
  // A latency of 0 is included to show that even then the answer comes in a later frame, not from
  // within the call.
  for (const int latency_ms : {0, 200}) {
    SCOPED_TRACE("latency_ms " + std::to_string(latency_ms));
    SimStoreRig rig({.review = {.latency_ms = latency_ms}});
    // The client is a temporary that is gone at the end of this statement, while the request
    // carries on.
    Pending<ReviewFlowRequest> request = rig.review_client()->request_review_flow();
    EXPECT_FALSE(request.done());
    if (latency_ms > 0) {
      // With 200 ms this stops at 0.18 s, just short of the answer. The wait that follows adds
      // 0.25 s and takes it past.
      rig.app().advance(latency_ms / 1000.0 - 0.02);
      EXPECT_FALSE(request.done()) << "answered before its latency";
    }
    rig.wait_out_latency();
    ASSERT_TRUE(request.done());
    EXPECT_EQ(request.value().error, ReviewErrorCode::NoError);
  }
}

TEST(SimStoreReviewTest, EachConfiguredAnswer) {
  struct Case {
    ReviewErrorCode request;
    ReviewErrorCode launch;
    ReviewErrorCode launch_answer;  // only when the request gave a token
    bool prompt;
  };
  // Rows whose request fails leave launch_answer at its default, and the loop moves on before it
  // would be compared. Only the row without errors shows a prompt.
  const Case cases[] = {
      {ReviewErrorCode::NoError, ReviewErrorCode::NoError, ReviewErrorCode::NoError, true},
      {ReviewErrorCode::ErrorRequestingFlow, ReviewErrorCode::NoError, {}, false},
      {ReviewErrorCode::PlayStoreNotFound, ReviewErrorCode::NoError, {}, false},
      {ReviewErrorCode::NoError, ReviewErrorCode::ErrorLaunchingFlow,
       ReviewErrorCode::ErrorLaunchingFlow, false},
      {ReviewErrorCode::NoError, ReviewErrorCode::PlayStoreNotFound,
       ReviewErrorCode::PlayStoreNotFound, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("request_error " + review_error_name(c.request) + ", launch_error " +
                 review_error_name(c.launch));
    // A new rig for each case starts the prompt numbering afresh, so the prompt below can be
    // expected as store-1.
    SimStoreRig rig({.review = review_settings(c.request, c.launch)});
    const auto client = rig.review_client();
    Pending<ReviewFlowRequest> request = client->request_review_flow();
    rig.wait_out_latency();
    ASSERT_TRUE(request.done());
    EXPECT_EQ(request.value().error, c.request);
    // A failed request gives no token to launch with, so the case ends here.
    if (c.request != ReviewErrorCode::NoError) continue;

    Pending<ReviewErrorCode> launch = client->launch_review_flow(request.value().token);
    rig.wait_out_latency();
    const std::vector<Json> prompts = rig.prompts();
    // A configured launch error is answered once the latency has passed, without putting anything
    // in front of the user.
    if (!c.prompt) {
      EXPECT_TRUE(prompts.empty());
      ASSERT_TRUE(launch.done());
      EXPECT_EQ(launch.value(), c.launch_answer);
      continue;
    }
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], (Json{{"id", "store-1"}, {"kind", "store"}, {"flow", "review"}}));
    rig.app().advance(5.0);
    EXPECT_FALSE(launch.done()) << "the prompt stays until the user closes it";
    rig.close("store-1");
    EXPECT_FALSE(launch.done()) << "the answer is posted, not given inside the close";
    // This frame runs the answer that closing the prompt posted.
    rig.app().frame();
    ASSERT_TRUE(launch.done());
    EXPECT_EQ(launch.value(), c.launch_answer);
    EXPECT_TRUE(rig.prompts().empty());
  }
}

TEST(SimStoreReviewTest, ATokenLaunchesOnceAndOperationsOutliveTheirClient) {
  SimStoreRig rig({.review = {.latency_ms = 200}});
  Pending<ReviewFlowRequest> request = rig.review_client()->request_review_flow();
  rig.wait_out_latency();
  ASSERT_TRUE(request.done()) << "the client was gone before the answer";

  const ReviewFlowToken token = request.value().token;
  // The first launch uses up the token. The second is refused although the first flow is still
  // open, and an id that was never handed out gets the same error. Neither adds a prompt, so the
  // board holds one.
  Pending<ReviewErrorCode> first = rig.review_client()->launch_review_flow(token);
  Pending<ReviewErrorCode> again = rig.review_client()->launch_review_flow(token);
  Pending<ReviewErrorCode> unknown =
      rig.review_client()->launch_review_flow(ReviewFlowToken{token.id + 100});
  rig.wait_out_latency();
  EXPECT_FALSE(first.done());
  EXPECT_EQ(rig.prompts().size(), 1u);
  ASSERT_TRUE(again.done());
  EXPECT_EQ(again.value(), ReviewErrorCode::ErrorLaunchingFlow);
  ASSERT_TRUE(unknown.done());
  EXPECT_EQ(unknown.value(), ReviewErrorCode::ErrorLaunchingFlow);
}

TEST(SimStoreUpdateTest, AnswersWithTheConfiguredAvailabilityOrError) {
  // NoUpdate and Undetermined count as successful answers too; the caller has to look at the
  // availability, not just at succeeded().
  for (const UpdateAvailability availability :
       {UpdateAvailability::Undetermined, UpdateAvailability::NoUpdate,
        UpdateAvailability::UpdateAvailable, UpdateAvailability::AppStartedUpdateInProgress}) {
    SCOPED_TRACE("availability " + std::to_string(static_cast<int>(availability)));
    SimStoreRig rig({.update = {.availability = availability, .latency_ms = 200}});
    Pending<AppUpdateInfoResult> info = rig.update_client()->request_update_info();
    EXPECT_FALSE(info.done());
    rig.wait_out_latency();
    ASSERT_TRUE(info.done());
    ASSERT_TRUE(info.value().succeeded());
    EXPECT_EQ(info.value().info->availability, availability);
  }
  // A configured error wins over the availability: the request fails even though an update is set
  // as available.
  SimStoreRig failing({.update = {.availability = UpdateAvailability::UpdateAvailable,
                                  .request_error = UpdateErrorCode::ErrorApiNotAvailable,
                                  .latency_ms = 200}});
  Pending<AppUpdateInfoResult> info = failing.update_client()->request_update_info();
  failing.wait_out_latency();
  ASSERT_TRUE(info.done());
  EXPECT_FALSE(info.value().succeeded());
  EXPECT_EQ(info.value().error, UpdateErrorCode::ErrorApiNotAvailable);
}

TEST(SimStoreUpdateTest, AnUpdateFlowShowsItsOptionsUntilClosedAndNeedsAnUpdate) {
  SimStoreRig rig(
      {.update = {.availability = UpdateAvailability::UpdateAvailable, .latency_ms = 200}});
  const auto client = rig.update_client();
  Pending<AppUpdateInfoResult> info = client->request_update_info();
  rig.wait_out_latency();
  ASSERT_TRUE(info.done());

  // Both passes start from the same update info, so a flow the user cancelled can be started
  // again. The prompt has to carry the option of its own pass.
  for (const bool allow : {false, true}) {
    SCOPED_TRACE(allow ? "asset packs may go" : "asset packs stay");
    Pending<UpdateFlowOutcome> flow =
        client->start_update(*info.value().info, {.allow_asset_pack_deletion = allow});
    rig.wait_out_latency();
    const std::vector<Json> prompts = rig.prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].at("kind"), "store");
    EXPECT_EQ(prompts[0].at("flow"), "update");
    EXPECT_EQ(prompts[0].at("allow_asset_pack_deletion"), allow);
    // The id is read from the prompt, not written out, because both passes share one rig.
    EXPECT_EQ(rig.app().store_prompts().act(prompts[0].at("id"), OverlayAction::Click),
              OverlayOutcome::Done);
    EXPECT_EQ(rig.prompts().size(), 1u) << "a tap on the flow does not end it";
    rig.close(prompts[0].at("id"));
    rig.app().frame();
    ASSERT_TRUE(flow.done());
    EXPECT_EQ(flow.value(), UpdateFlowOutcome::CanceledByUser);
  }

  // The info passed in says there is no update, and that decides the result although the rig is
  // set to have one: the flow fails after its latency and no prompt appears.
  Pending<UpdateFlowOutcome> nothing_to_install =
      client->start_update({UpdateAvailability::NoUpdate, 7}, {});
  rig.wait_out_latency();
  EXPECT_TRUE(rig.prompts().empty());
  ASSERT_TRUE(nothing_to_install.done());
  EXPECT_EQ(nothing_to_install.value(), UpdateFlowOutcome::Failed);
  EXPECT_EQ(rig.app().store_prompts().act("store-9", OverlayAction::Close),
            OverlayOutcome::UnknownOverlay);
}

}  // namespace
}  // namespace tvremote::testing_support
