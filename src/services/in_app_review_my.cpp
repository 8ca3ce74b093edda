/*
 * Runs the store's review prompt as a routine with two awaited steps: ask for a flow, then launch
 * it with the token received. An error at either step ends the run with a toast and leaves the
 * stored count as it was. Runs begin at the start in testing builds, or from ShowInAppReview when
 * the device is online.
 */
#include "services/in_app_review_my.hpp"

#include <cstdint>
#include <limits>

#include "ads/ad_toasts.hpp"
#include "ads/game_constants.hpp"
#include "platform/engine.hpp"
#include "platform/sdk_services.hpp"
#include "platform/singleton.hpp"
#include "services/stored_review_keys.hpp"

namespace tvremote {
namespace {

bool testing_build() {
  return checked_instance<GameConstants>().isTesting;
}

// The counter stops at the largest stored value instead of overflowing.
std::int32_t one_more(std::int32_t count) {
  return count < std::numeric_limits<std::int32_t>::max() ? count + 1 : count;
}

}  // namespace

InAppReviewMy::~InAppReviewMy() {
  release_instance(Instance, this);
}

void InAppReviewMy::on_create() {
  object().keep_across_scenes();
  claim_instance(Instance, this);
}

void InAppReviewMy::on_start() {
  // No connectivity check on this path.
  if (testing_build() && startAtStart) engine().start_routine(object(), RequestReviews());
}

void InAppReviewMy::ShowInAppReview() {
  if (engine().device().internet_reachable()) {
    show_test_toast("Show in app review");
    engine().start_routine(object(), RequestReviews());
    return;
  }
  show_test_toast("No internet connection  InApp Review");
}

Routine InAppReviewMy::RequestReviews() {
  _reviewManager = engine().sdks().review_service().create_client();
  Pending<ReviewFlowRequest> requestFlowOperation = _reviewManager->request_review_flow();
  const ReviewFlowRequest requested = co_await requestFlowOperation;
  if (requested.error != ReviewErrorCode::NoError) {
    show_test_toast(review_error_name(requested.error));
    co_return;
  }

  // The routine does not suspend between setting the shared token and passing it on, so an
  // overlapping run cannot clear it before the launch call reads it.
  _playReviewInfo = requested.token;
  // The latest run's client: an overlapping run may have replaced this run's own by now.
  Pending<ReviewErrorCode> launchFlowOperation =
      _reviewManager->launch_review_flow(*_playReviewInfo);
  const ReviewErrorCode launched = co_await launchFlowOperation;
  // Dropped before the result is examined, so a failed launch leaves no used token behind either.
  _playReviewInfo.reset();
  if (launched != ReviewErrorCode::NoError) {
    show_test_toast(review_error_name(launched));
    co_return;
  }
  KeyValueStore& store = engine().store();
  // Read and written after both awaits with no suspension in between, so overlapping runs each add
  // their own one: a stored 3 becomes 5 after two clean launches.
  kInAppReviewShown.write(store, one_more(kInAppReviewShown.read(store)));
}

}  // namespace tvremote
