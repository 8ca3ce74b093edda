#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/routine.hpp"

namespace tvremote {

// The app store's in-app review service: a client asks the store for a review flow and then
// launches it; the store draws its own prompt, and says nothing about what the user did there.

// The service's error codes; 0 is no error.
enum class ReviewErrorCode : std::int32_t {
  NoError = 0,
  ErrorRequestingFlow = 1,
  ErrorLaunchingFlow = 2,
  PlayStoreNotFound = 3,
};

// The name a diagnostic message shows: "ErrorRequestingFlow" and so on ("NoError" for 0); a
// code outside the list reads "ReviewErrorCode N".
inline std::string review_error_name(ReviewErrorCode code) {
  switch (code) {
    case ReviewErrorCode::NoError:
      return "NoError";
    case ReviewErrorCode::ErrorRequestingFlow:
      return "ErrorRequestingFlow";
    case ReviewErrorCode::ErrorLaunchingFlow:
      return "ErrorLaunchingFlow";
    case ReviewErrorCode::PlayStoreNotFound:
      return "PlayStoreNotFound";
  }
  return "ReviewErrorCode " + std::to_string(static_cast<std::int32_t>(code));
}

// What the store hands out for one review flow; it means something only to the service that
// issued it.
struct ReviewFlowToken {
  std::uint64_t id = 0;
};

// A completed request: the token is valid only when `error` is NoError.
struct ReviewFlowRequest {
  ReviewErrorCode error = ReviewErrorCode::NoError;
  ReviewFlowToken token;
};

// Threads: every call is main-thread only and returns at once. Each operation's Pending
// completes later on the main thread, as a task of the posted queue, never inside the call that
// started it.
//
// Lifetime: an operation belongs to the service, not to the client that started it: destroying
// the client leaves its operations running, and they still complete. A routine that awaits one
// ends with its object (Engine::start_routine); the completion then resumes nothing. Once the
// service itself is gone (the run ends), its pending operations never complete.
class StoreReviewClient {
 public:
  virtual ~StoreReviewClient() = default;
  // Asks the store for a review flow.
  virtual Pending<ReviewFlowRequest> request_review_flow() = 0;
  // Shows the store's review prompt for `token`; completes when the prompt has gone, with
  // NoError whether or not the user rated the app, or with the reason it could not be shown.
  virtual Pending<ReviewErrorCode> launch_review_flow(const ReviewFlowToken& token) = 0;
};

class StoreReviewService {
 public:
  virtual ~StoreReviewService() = default;
  virtual std::unique_ptr<StoreReviewClient> create_client() = 0;
};

}  // namespace tvremote
