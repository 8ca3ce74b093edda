#pragma once

#include "platform/audience_network_sdk.hpp"
#include "runtime/sim/sim_ad.hpp"

namespace tvremote {

// The app's own Audience Network: loads end after the configured latency, filled or with
// "No fill"; a shown ad is an overlay that reports its impression at once and its click and
// close when the user makes them. A loaded banner appears when it is shown, and stays.
class SimAudienceNetwork final : public AudienceNetworkSdk {
 public:
  explicit SimAudienceNetwork(SimContext& context) : context_(context) {}

  void initialize() override {}
  std::unique_ptr<AudienceNetworkInterstitial> create_interstitial(
      std::string placement_id) override;
  std::unique_ptr<AudienceNetworkRewardedVideo> create_rewarded_video(
      std::string placement_id) override;
  std::unique_ptr<AudienceNetworkBannerView> create_banner(std::string placement_id,
                                                           AudienceNetworkBannerSize size) override;

 private:
  SimContext& context_;
};

}  // namespace tvremote
