#pragma once

#include "platform/admob_sdk.hpp"
#include "runtime/sim/sim_ad.hpp"

namespace tvremote {

// The app's own AdMob: loads end after the configured latency, filled or with "No fill"; a
// shown ad is an overlay until the user closes it; a rewarded ad earns its reward after the
// configured time on screen. Banners stay on screen; a tap on one opens and closes its
// advertiser's page at once. AdMob ads report nothing when their overlay is clicked.
class SimAdmob final : public AdmobSdk {
 public:
  explicit SimAdmob(SimContext& context) : context_(context) {}

  void initialize(SceneObject& owner, std::function<void()> on_complete) override;
  std::unique_ptr<AdmobInterstitial> create_interstitial(std::string ad_unit_id) override;
  std::unique_ptr<AdmobRewardedAd> create_rewarded(std::string ad_unit_id) override;
  std::unique_ptr<AdmobBannerView> create_banner(std::string ad_unit_id, AdmobBannerSize size,
                                                 AdmobAdPosition position) override;
  std::unique_ptr<AdmobAppOpenAd> create_app_open(std::string ad_unit_id,
                                                  ScreenOrientation orientation) override;

 private:
  SimContext& context_;
};

}  // namespace tvremote
