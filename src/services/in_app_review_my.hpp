#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/component.hpp"
#include "platform/routine.hpp"
#include "platform/store_review_service.hpp"

namespace tvremote {

// Asks the app store for its review prompt, and counts the prompts that were shown without an
// error under "InAppReviewShown". It keeps its object across scenes; reached through
// `Instance`. Diagnostic toasts appear only in testing builds.
//
// Every ShowInAppReview starts a further run of the request routine, even while one is under
// way; the runs share the two fields below.
class InAppReviewMy : public Component {
 public:
  // Requests a review before the first frame, in testing builds.
  bool startAtStart = true;
  // The client of the latest run.
  std::unique_ptr<StoreReviewClient> _reviewManager;
  // Held between a run's request and its launch.
  std::optional<ReviewFlowToken> _playReviewInfo;
  static inline InAppReviewMy* Instance = nullptr;
  static constexpr std::string_view kInstanceOwner = "InAppReviewMy";

  InAppReviewMy() = default;
  ~InAppReviewMy() override;

  void on_create() override;
  void on_start() override;

  // For a control to call: starts a run when the device has an internet connection.
  void ShowInAppReview();
  // The request routine: request a flow, launch it, count it.
  Routine RequestReviews();
};

}  // namespace tvremote
