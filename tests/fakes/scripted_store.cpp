/*
 * Holds each review or update request as a pending result that a test completes later, oldest
 * first. Clients merely forward to the service that made them, so the service must outlive them;
 * the queues live in the service, which keeps a request open after its client is destroyed. The
 * caller and the service each hold a copy of the same Pending, and completing the service's copy
 * answers the caller.
 */
#include "fakes/scripted_store.hpp"

#include <stdexcept>

namespace tvremote {

class ScriptedReviewService::Client final : public StoreReviewClient {
 public:
  explicit Client(ScriptedReviewService& service) : service_(service) {}

  Pending<ReviewFlowRequest> request_review_flow() override {
    ++service_.requests_made_;
    return service_.requests_.emplace_back();
  }
  Pending<ReviewErrorCode> launch_review_flow(const ReviewFlowToken& token) override {
    return service_.launches_.emplace_back(Launch{token, {}}).pending;
  }

 private:
  ScriptedReviewService& service_;
};

std::unique_ptr<StoreReviewClient> ScriptedReviewService::create_client() {
  ++clients_made_;
  return std::make_unique<Client>(*this);
}

std::size_t ScriptedReviewService::open_launches() const {
  return launches_.size() - launches_answered_;
}

ReviewFlowToken ScriptedReviewService::answer_request(ReviewErrorCode error) {
  if (requests_.empty()) throw std::logic_error("answer_request: no review request is open");
  ReviewFlowRequest answer{error, {}};
  // A failed answer uses up no number and returns the default token.
  if (error == ReviewErrorCode::NoError) answer.token.id = next_token_++;
  Pending<ReviewFlowRequest> pending = requests_.front();
  // Taken off the queue before completing, so a request made in response would join a queue that
  // no longer holds this one.
  requests_.pop_front();
  pending.complete(answer);
  return answer.token;
}

// Answered launches stay in the list for launched_tokens(), and a counter marks how far the
// answers have come. With 3 launches and 1 answered, 2 are open and this completes index 1.
void ScriptedReviewService::answer_launch(ReviewErrorCode error) {
  if (open_launches() == 0) throw std::logic_error("answer_launch: no review launch is open");
  launches_[launches_answered_++].pending.complete(error);
}

std::vector<ReviewFlowToken> ScriptedReviewService::launched_tokens() const {
  std::vector<ReviewFlowToken> tokens;
  for (const Launch& launch : launches_) tokens.push_back(launch.token);
  return tokens;
}

class ScriptedUpdateService::Client final : public StoreUpdateClient {
 public:
  explicit Client(ScriptedUpdateService& service) : service_(service) {}

  Pending<AppUpdateInfoResult> request_update_info() override {
    return service_.requests_.emplace_back();
  }
  Pending<UpdateFlowOutcome> start_update(const AppUpdateInfo& info,
                                          const ImmediateUpdateOptions& options) override {
    service_.started_.push_back(StartedUpdate{info, options});
    // No copy of this Pending is kept, so the service has no way to complete it.
    return {};
  }

 private:
  ScriptedUpdateService& service_;
};

std::unique_ptr<StoreUpdateClient> ScriptedUpdateService::create_client() {
  ++clients_made_;
  return std::make_unique<Client>(*this);
}

void ScriptedUpdateService::answer_info(UpdateAvailability availability) {
  complete_oldest(AppUpdateInfoResult{AppUpdateInfo{availability, next_info_++}, {}});
}

void ScriptedUpdateService::fail_info(UpdateErrorCode error) {
  complete_oldest(AppUpdateInfoResult{std::nullopt, error});
}

void ScriptedUpdateService::complete_oldest(AppUpdateInfoResult result) {
  if (requests_.empty()) throw std::logic_error("no update information request is open");
  Pending<AppUpdateInfoResult> pending = requests_.front();
  requests_.pop_front();
  pending.complete(std::move(result));
}

}  // namespace tvremote
