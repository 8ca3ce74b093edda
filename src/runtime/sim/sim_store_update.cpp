/*
 * Plays a store's update service: a request answers with the configured error or availability, and
 * a start shows an overlay if the info passed to it says an update is available. Clients hold just
 * a reference, so they share the service's settings and info counter. A start ends as failed or as
 * canceled by the user, never as installed.
 */
#include "runtime/sim/sim_store_update.hpp"

namespace tvremote {

class SimStoreUpdate::Client final : public StoreUpdateClient {
 public:
  explicit Client(SimStoreUpdate& service) : service_(service) {}

  Pending<AppUpdateInfoResult> request_update_info() override { return service_.request_info(); }
  Pending<UpdateFlowOutcome> start_update(const AppUpdateInfo& info,
                                          const ImmediateUpdateOptions& options) override {
    return service_.start(info, options);
  }

 private:
  SimStoreUpdate& service_;
};

std::unique_ptr<StoreUpdateClient> SimStoreUpdate::create_client() {
  return std::make_unique<Client>(*this);
}

Pending<AppUpdateInfoResult> SimStoreUpdate::request_info() {
  Pending<AppUpdateInfoResult> pending;
  host_.after(latency_seconds(), [this, pending] {
    AppUpdateInfoResult answer;
    if (settings_.request_error) {
      answer.error = *settings_.request_error;
    } else {
      answer.info = AppUpdateInfo{settings_.availability, next_info_++};
    }
    complete_posted(host_, pending, answer);
  });
  return pending;
}

Pending<UpdateFlowOutcome> SimStoreUpdate::start(const AppUpdateInfo& info,
                                                 const ImmediateUpdateOptions& options) {
  Pending<UpdateFlowOutcome> pending;
  // Info and options are captured by value, since the caller's references may be gone when this
  // runs a latency later.
  host_.after(latency_seconds(), [this, pending, info, options] {
    // The store has nothing to install.
    if (info.availability != UpdateAvailability::UpdateAvailable) {
      complete_posted(host_, pending, UpdateFlowOutcome::Failed);
      return;
    }
    // From here the pending result has no time limit: it stays open until the overlay is closed.
    prompts_.add(
        {{"kind", "store"},
         {"flow", "update"},
         {"allow_asset_pack_deletion", options.allow_asset_pack_deletion}},
        [this, pending] { complete_posted(host_, pending, UpdateFlowOutcome::CanceledByUser); });
  });
  return pending;
}

}  // namespace tvremote
