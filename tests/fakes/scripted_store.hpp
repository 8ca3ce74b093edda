#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "platform/store_review_service.hpp"
#include "platform/store_update_service.hpp"

namespace tvremote {

// Store services that answer only when a test tells them to, so that a test sees every state
// between a call and its answer. A test answers between frames (on the main thread, never
// inside the call that asked), oldest operation first; answering when nothing is open throws
// std::logic_error. Operations outlive their clients, as the real services' do.

class ScriptedReviewService final : public StoreReviewService {
 public:
  std::unique_ptr<StoreReviewClient> create_client() override;

  std::size_t clients_made() const { return clients_made_; }
  std::size_t requests_made() const { return requests_made_; }
  std::size_t launches_made() const { return launches_.size(); }
  std::size_t open_requests() const { return requests_.size(); }
  std::size_t open_launches() const;

  // Completes the oldest open request; on NoError with a new token (1, 2, …), which it returns.
  ReviewFlowToken answer_request(ReviewErrorCode error = ReviewErrorCode::NoError);
  // Completes the oldest open launch.
  void answer_launch(ReviewErrorCode error = ReviewErrorCode::NoError);
  // The token of each launch, oldest first.
  std::vector<ReviewFlowToken> launched_tokens() const;

 private:
  class Client;
  struct Launch {
    ReviewFlowToken token;
    Pending<ReviewErrorCode> pending;
  };

  std::size_t clients_made_ = 0;
  std::size_t requests_made_ = 0;
  std::uint64_t next_token_ = 1;
  std::deque<Pending<ReviewFlowRequest>> requests_;
  std::vector<Launch> launches_;
  std::size_t launches_answered_ = 0;
};

class ScriptedUpdateService final : public StoreUpdateService {
 public:
  struct StartedUpdate {
    AppUpdateInfo info;
    ImmediateUpdateOptions options;
  };

  std::unique_ptr<StoreUpdateClient> create_client() override;

  std::size_t clients_made() const { return clients_made_; }
  std::size_t open_info_requests() const { return requests_.size(); }
  // Completes the oldest open request with information saying `availability`.
  void answer_info(UpdateAvailability availability);
  // Completes the oldest open request as failed with `error`.
  void fail_info(UpdateErrorCode error);
  // Every update started, oldest first; their flows never end.
  const std::vector<StartedUpdate>& started_updates() const { return started_; }

 private:
  class Client;
  void complete_oldest(AppUpdateInfoResult result);

  std::size_t clients_made_ = 0;
  std::uint64_t next_info_ = 1;
  std::deque<Pending<AppUpdateInfoResult>> requests_;
  std::vector<StartedUpdate> started_;
};

}  // namespace tvremote
