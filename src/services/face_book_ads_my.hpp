#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/audience_network_sdk.hpp"
#include "platform/component.hpp"

namespace tvremote {

// Serves Audience Network interstitials, rewarded videos and banners on its own, apart from
// the ad manager, for controls of its scene. A show asked for before its ad is ready is carried
// out when the ad loads; a failed load is retried a bounded number of times; a closed rewarded
// video grants nothing. Its event toasts follow its own `isTesting`, the two no-connection
// toasts the build flag `GameConstants::isTesting`. Main thread only; it lives with its scene.
class FaceBookAdsMy : public Component {
 public:
  static inline FaceBookAdsMy* Instance = nullptr;
  static constexpr std::string_view kInstanceOwner = "FaceBookAdsMy";

  FaceBookAdsMy(std::string banner_placement, std::string interstitial_placement,
                std::string video_placement);
  ~FaceBookAdsMy() override;

  void on_create() override;
  void on_start() override;

  void LoadInterstitial();
  void LoadRewardedVideo();
  void LoadBanner();
  void ShowInterstitial();
  void ShowRewardedVideo();

  // Show a toast for every ad event.
  bool isTesting = false;
  std::string fbBannerAdId;
  std::string fbInterstitialAdId;
  std::string fbVideoAdId;
  std::unique_ptr<AudienceNetworkBannerView> fbBannerAd;
  std::unique_ptr<AudienceNetworkInterstitial> fbInterstitialAd;
  // An interstitial has loaded and ShowInterstitial has not yet shown it.
  bool isLoaded = false;
  int adRepeatCountInterFB = 5;
  int adCounterInterFB = 0;
  // A show was asked for: the next loaded interstitial is shown at once.
  bool isAdRequestInterFB = false;
  std::unique_ptr<AudienceNetworkRewardedVideo> rewardedVideoAd;
  bool isLoadedVideo = false;
  int adRepeatCountRewardedFB = 5;
  int adCounterRewardedFB = 0;
  bool isAdRequestRewardedFB = false;

  // What the interstitial and the rewarded video each name: their fields and their texts.
  template <class Ad>
  struct Scheme;

 private:
  template <class Ad>
  void load(const Scheme<Ad>& scheme);
  template <class Ad>
  void show(const Scheme<Ad>& scheme);
  template <class Ad>
  void on_failed(const Scheme<Ad>& scheme);
  void event_toast(std::string_view text) const;
};

}  // namespace tvremote
