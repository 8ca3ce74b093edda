/*
 * Plays a store's review flow in two delayed steps: a request hands out a numbered token, and a
 * launch spends it and puts up an overlay whose closing completes the flow. Clients just forward
 * to the service, which holds the tokens, so a token requested through one client can be launched
 * through another.
 */
#include "runtime/sim/sim_store_review.hpp"

namespace tvremote {

class SimStoreReview::Client final : public StoreReviewClient {
 public:
  explicit Client(SimStoreReview& service) : service_(service) {}

  Pending<ReviewFlowRequest> request_review_flow() override { return service_.request_flow(); }
  Pending<ReviewErrorCode> launch_review_flow(const ReviewFlowToken& token) override {
    return service_.launch_flow(token);
  }

 private:
  SimStoreReview& service_;
};

std::unique_ptr<StoreReviewClient> SimStoreReview::create_client() {
  return std::make_unique<Client>(*this);
}

Pending<ReviewFlowRequest> SimStoreReview::request_flow() {
  Pending<ReviewFlowRequest> pending;
  host_.after(latency_seconds(), [this, pending] {
    ReviewFlowRequest answer{settings_.request_error, {}};
    if (answer.error == ReviewErrorCode::NoError) {
      answer.token.id = next_token_++;
      unused_tokens_.insert(answer.token.id);
    }
    complete_posted(host_, pending, answer);
  });
  return pending;
}

Pending<ReviewErrorCode> SimStoreReview::launch_flow(const ReviewFlowToken& token) {
  Pending<ReviewErrorCode> pending;
  host_.after(latency_seconds(), [this, pending, token] {
    // Erasing both checks and spends the token: the first launch with id 1 erases one entry, a
    // second erases none and fails. A launch that fails with launch_error has spent its token too.
    const bool known = unused_tokens_.erase(token.id) > 0;
    const ReviewErrorCode error =
        known ? settings_.launch_error : ReviewErrorCode::ErrorLaunchingFlow;
    if (error != ReviewErrorCode::NoError) {
      complete_posted(host_, pending, error);
      return;
    }
    // The store never says whether the user rated the app: closing the prompt is no error.
    prompts_.add({{"kind", "store"}, {"flow", "review"}},
                 [this, pending] { complete_posted(host_, pending, ReviewErrorCode::NoError); });
  });
  return pending;
}

}  // namespace tvremote
