#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "platform/store_review_service.hpp"
#include "runtime/engine/overlay_list.hpp"
#include "runtime/sim/posted_completion.hpp"
#include "runtime/sim/sim_host.hpp"
#include "runtime/sim/sim_store_settings.hpp"

namespace tvremote {

// The store review service of a machine without an app store, answering as its settings say.
// A launched flow shows as an overlay {"kind": "store", "flow": "review"} in `prompts` until
// the user closes it. A token is good for one launch of this service; another launch with it
// fails with ErrorLaunchingFlow. Main thread only; it must outlive the engine that `host`
// reaches, whose timed calls and posted tasks call it.
class SimStoreReview final : public StoreReviewService {
 public:
  SimStoreReview(SimHost& host, OverlayList& prompts, ReviewSimSettings settings)
      : host_(host), prompts_(prompts), settings_(settings) {}

  std::unique_ptr<StoreReviewClient> create_client() override;

 private:
  class Client;

  Pending<ReviewFlowRequest> request_flow();
  Pending<ReviewErrorCode> launch_flow(const ReviewFlowToken& token);
  double latency_seconds() const { return settings_.latency_ms / 1000.0; }

  SimHost& host_;
  OverlayList& prompts_;
  ReviewSimSettings settings_;
  std::uint64_t next_token_ = 1;
  std::unordered_set<std::uint64_t> unused_tokens_;
};

}  // namespace tvremote
