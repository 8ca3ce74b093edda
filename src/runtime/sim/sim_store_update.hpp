#pragma once

#include <cstdint>
#include <memory>

#include "platform/store_update_service.hpp"
#include "runtime/engine/overlay_list.hpp"
#include "runtime/sim/posted_completion.hpp"
#include "runtime/sim/sim_host.hpp"
#include "runtime/sim/sim_store_settings.hpp"

namespace tvremote {

// The store update service of a machine without an app store, answering as its settings say.
// A started immediate update shows as an overlay {"kind": "store", "flow": "update",
// "allow_asset_pack_deletion": …} in `prompts` until the user closes it, which cancels it.
// Main thread only; it must outlive the engine that `host` reaches, whose timed calls and
// posted tasks call it.
class SimStoreUpdate final : public StoreUpdateService {
 public:
  SimStoreUpdate(SimHost& host, OverlayList& prompts, UpdateSimSettings settings)
      : host_(host), prompts_(prompts), settings_(settings) {}

  std::unique_ptr<StoreUpdateClient> create_client() override;

 private:
  class Client;

  Pending<AppUpdateInfoResult> request_info();
  Pending<UpdateFlowOutcome> start(const AppUpdateInfo& info,
                                   const ImmediateUpdateOptions& options);
  double latency_seconds() const { return settings_.latency_ms / 1000.0; }

  SimHost& host_;
  OverlayList& prompts_;
  UpdateSimSettings settings_;
  std::uint64_t next_info_ = 1;
};

}  // namespace tvremote
