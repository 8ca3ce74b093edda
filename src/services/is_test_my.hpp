#pragma once

#include <string>
#include <utility>

#include "platform/component.hpp"
#include "platform/ironsource_sdk.hpp"

namespace tvremote {

// Serves ironSource banners, interstitials and rewarded videos on its own, apart from the ad
// manager, for controls of its scene; it never falls back to another network. Its toasts are
// test toasts (build flag `GameConstants::isTesting`). A completed rewarded video is only
// recorded in userRewardedIsRewarded: it grants nothing. Main thread only; it lives with its
// scene.
//
// ironSource keeps one set of ads for the whole app: while the ad manager runs too, both hear
// every event of both.
class IsTestMy : public Component {
 public:
  explicit IsTestMy(std::string app_key) : IronSource_APP_KEY(std::move(app_key)) {}

  void on_start() override;
  void on_pause(bool paused) override;

  void LoadISBanner();
  // Only while the stored "showBannerServerJson" is 1.
  void ShowISBanner();
  void LoadISInterstitial();
  void ShowISInterstitial();
  void LoadISRewarded();
  void ShowISRewarded();

  void initalizeIs();

  void BannerAdLoadedEvent();
  void BannerAdLoadFailedEvent(const IronSourceError& error);
  void BannerAdClickedEvent();
  void BannerAdScreenPresentedEvent();
  void BannerAdScreenDismissedEvent();
  void BannerAdLeftApplicationEvent();
  void InterstitialAdReadyEvent();
  void InterstitialAdLoadFailedEvent(const IronSourceError& error);
  void InterstitialAdShowSucceededEvent();
  void InterstitialAdShowFailedEvent(const IronSourceError& error);
  void InterstitialAdClickedEvent();
  void InterstitialAdOpenedEvent();
  void InterstitialAdClosedEvent();
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClickedEvent(const IronSourcePlacement& placement);
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdRewardedEvent(const IronSourcePlacement& placement);
  void RewardedVideoAdShowFailedEvent(const IronSourceError& error);

  // Set by the reward event, cleared when the video closes; nothing depends on it.
  bool userRewardedIsRewarded = false;
  // Reward slots that nothing sets.
  std::string rewardTypeIsRewarded;
  int rewardAmountIsRewarded = 0;
  std::string IronSource_APP_KEY;
};

}  // namespace tvremote
