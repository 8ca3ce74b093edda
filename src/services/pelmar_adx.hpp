#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/admob_sdk.hpp"
#include "platform/component.hpp"

namespace tvremote {

// Google's sample Ad Manager units, the only ones PelmarADX uses.
inline constexpr std::string_view kSampleAdxBannerUnit = "/6499/example/banner";
inline constexpr std::string_view kSampleAdxInterstitialUnit = "/6499/example/interstitial";
inline constexpr std::string_view kSampleAdxRewardedUnit = "/6499/example/rewarded";

// Serves Ad Manager ads from Google's sample units on its own, apart from the ad manager, for
// controls of its scene: an interstitial, a rewarded ad (which grants nothing), a banner at the
// top on request, and an app-open ad, through the app-open helper, on every return to the app.
// It reports events as log lines only. Main thread only; it lives with its scene.
class PelmarADX : public Component {
 public:
  void on_start() override;
  // Every return to the app offers the app-open ad; going away does nothing.
  void on_pause(bool paused) override;

  void RequestBanner();
  void RequestinterstitialADX();
  // Shows the loaded interstitial; without one, requests a new one, which is not shown.
  void ShowInterstitialADX();
  void RequestrewardedADX();
  void ShowRewardedAd();
  void AppOpenRequest();

  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const AdmobLoadError& error);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void HandleOnAdLoadedInterstitialADX();
  void HandleOnAdFailedToLoadInterstitialADX(const AdmobLoadError& error);
  void HandleOnAdOpeningInterstitialADX();
  void HandleOnAdClosedInterstitialADX();
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const AdmobLoadError& error);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const AdmobAdError& error);
  void HandleUserEarnedReward(const AdmobReward& reward);
  void HandleRewardedAdClosed();

  std::unique_ptr<AdmobBannerView> bannerView;
  // Replaced by every request.
  std::unique_ptr<AdmobInterstitial> interstitialADX;
  std::unique_ptr<AdmobRewardedAd> rewardedADX;

 private:
  void log(std::string_view line);

  // A new banner request leaves the earlier banners on screen; they go with the component.
  std::vector<std::unique_ptr<AdmobBannerView>> earlier_banners_;
};

}  // namespace tvremote
