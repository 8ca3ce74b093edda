#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ads/replaced_ads.hpp"
#include "platform/ad_entry_points.hpp"
#include "platform/admob_sdk.hpp"
#include "platform/audience_network_sdk.hpp"
#include "platform/component.hpp"
#include "platform/ironsource_sdk.hpp"

namespace tvremote {

// Google's public test ad units.
inline constexpr std::string_view kTestBannerUnit = "ca-app-pub-3940256099942544/6300978111";
inline constexpr std::string_view kTestInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";
inline constexpr std::string_view kTestRewardedUnit = "ca-app-pub-3940256099942544/5224354917";

// The Audience Network test ad types that replace the placement ids when fbTestAds is set.
inline constexpr std::string_view kFbTestBanner = "IMG_16_9_APP_INSTALL";
inline constexpr std::string_view kFbTestInterstitial = "PLAYABLE";
inline constexpr std::string_view kFbTestRewardedVideo = "VID_HD_9_16_39S_LINK";

inline constexpr std::string_view kUsingTestAdUnitsToast = "Using Test Ad Units ";

// The values a build sets on the ad manager. The account values below are placeholders of the
// right form, not anyone's account: an Audience Network placement is the 15-digit app id, an
// underscore and the placement number (16 digits for the banner, 15 for the others); the
// ironSource app key is 9 lowercase hexadecimal digits; the Ombra game id 7 decimal digits.
struct GoogleAdmobAdMySettings {
  // Take the AdMob ids from the download and its copy in the store, and start 3 s later.
  bool serverAdUnitsEnabled = false;
  std::string admobBannerId{kTestBannerUnit};
  std::string admobInterstitialId{kTestInterstitialUnit};
  std::string admobRewardedVideoId{kTestRewardedUnit};
  bool showBannerAd = true;
  // Configuration only: the app-open ad comes on every fourth return whatever it says.
  int AppOpenAdAfterTimesX = 4;
  bool fbTestAds = true;
  std::string fbBannerAdId = "111111111111111_2222222222222222";
  std::string fbInterstitialAdId = "111111111111111_333333333333333";
  std::string fbVideoAdId = "111111111111111_444444444444444";
  std::string IronSource_APP_KEY = "abcdef012";
  // The Ombra ad network is configured but never started.
  std::string ombraAdsGameId = "1234567";
  bool ombraAdsTestMode = true;
  std::string ombraInterstialAdId = "Interstitial_Android";
  std::string ombraRewardedAdId = "Rewarded_Android";
  std::string ombraBannerAdId = "Banner_Android";

  bool operator==(const GoogleAdmobAdMySettings&) const = default;
};

enum class AdRequestKind { Interstitial, RewardedVideo };

// One request that reached the ad manager, kept so that tests can see what the app asked for.
struct AdRequest {
  AdRequestKind kind = AdRequestKind::Interstitial;
  std::int32_t type = 0;  // interstitial: the caller's type, which changes nothing
  std::string reward_type;
  std::int32_t reward_amount = 0;

  bool operator==(const AdRequest&) const = default;
};

// The app's one ad manager, reached through `Instance`. It lives for the whole run: its start
// step keeps its object across scenes. It drives AdMob, Audience Network and ironSource through
// the engine's SDKs, and shows toasts through the toast helper (test toasts only when
// `GameConstants::isTesting` is set).
//
// Start-up (StartWithDelay) runs in the start step, or 3 s later with serverAdUnitsEnabled so
// that this run's download of ad unit ids can finish first.
//
// The entry points return at once and never fail towards the caller: the screens and the IR
// bridge go on with their own next step whatever the ad networks do. A request that comes
// before start-up finds no ad objects yet and skips those networks. Main thread only. The
// first ad manager also fills `AdEntryPoints::Instance`, through which the IR bridge reaches it.
class GoogleAdmobAdMy : public Component, public AdEntryPoints, public GoogleAdmobAdMySettings {
 public:
  static inline GoogleAdmobAdMy* Instance = nullptr;
  static constexpr std::string_view kInstanceOwner = "GoogleAdmobAdMy";

  // How many of the latest requests are kept for requests().
  static constexpr std::size_t kRecordedRequests = 64;
  static constexpr float kDelayedStartSeconds = 3.0f;

  GoogleAdmobAdMy() = default;
  explicit GoogleAdmobAdMy(const GoogleAdmobAdMySettings& settings)
      : GoogleAdmobAdMySettings(settings) {}
  ~GoogleAdmobAdMy() override;

  void on_create() override;
  void on_start() override;
  // Passes the pause on to ironSource; every fourth return to the app (counted across runs in
  // "openAdsTimes") offers the app-open ad.
  void on_pause(bool paused) override;

  // Entry points.
  void showInterstitial(int type) override;
  void ShowInterstitialFB(int type) override;
  void ShowRewardedVideoAD(std::string type, int amount) override;

  // Interstitials.
  void ShowInterstitialADX(int type);
  void ShowISInterstitial();
  void LoadInterstitialFB();
  void RequestinterstitialADX();
  void LoadISInterstitial();

  // Rewarded videos.
  void ShowRewardedVideoFB(std::string type, int amount);
  void ShowRewardedVideoADX(std::string type, int amount);
  void ShowISRewarded();
  void LoadRewardedVideoFB();
  void RequestrewardedADX();
  void LoadISRewarded();

  // Banners.
  void LoadBannerFB();
  void RequestBannerADX();
  void LoadISBanner();
  void ShowISBanner();

  // App-open ads.
  void AppOpenRequest();

  // The latest requests, oldest first, and how many were made in all.
  const std::deque<AdRequest>& requests() const { return requests_; }
  std::uint64_t request_count() const { return request_count_; }
  // Called on the main thread after each request is recorded (e.g. to bump a state version).
  void set_request_listener(std::function<void(const AdRequest&)> listener);

  // AdMob ad objects (replaced at every load; a replaced one whose load still runs is kept).
  std::unique_ptr<AdmobBannerView> bannerView;
  std::unique_ptr<AdmobInterstitial> interstitialADX;
  std::unique_ptr<AdmobRewardedAd> rewardedADX;
  // The current AdMob rewarded showing: whether it earned its reward, and the caller's reward.
  bool userRewarded = false;
  std::string rewardType;
  int rewardAmount = 0;

  // Audience Network ad objects and the manager's own ready flags for them.
  std::unique_ptr<AudienceNetworkBannerView> fbBannerAd;
  std::unique_ptr<AudienceNetworkInterstitial> fbInterstitialAd;
  bool isLoadedAudienceNetworkInterstitialAd = false;
  std::unique_ptr<AudienceNetworkRewardedVideo> rewardedVideoAd;
  bool isLoadedAudienceNetworkRewardedVideoAd = false;

  // ironSource: a reward was reported in the current showing. The other two are never set.
  bool userRewardedIsRewarded = false;
  std::string rewardTypeIsRewarded;
  int rewardAmountIsRewarded = 0;

  // Ombra: never loaded.
  bool isOmbraInterLoaded = false;
  bool isOmbraRewardedLoaded = false;

 private:
  void StartWithDelay();
  void ChooseServerAdUnits();
  void InitializeAudienceNetworkAds();
  void initalizeIs();
  template <class Handlers>
  friend void subscribe_to_every_ironsource_event(IronSourceSdk&, SceneObject&, Handlers&);
  // A toast and the coin count for the rewarded video that just closed.
  void dispatch_reward();

  // AdMob interstitial.
  void HandleOnAdLoadedInterstitialADX();
  void HandleOnAdFailedToLoadInterstitialADX(const AdmobLoadError& error);
  void HandleOnAdOpeningInterstitialADX();
  void HandleOnAdClosedInterstitialADX();
  // AdMob rewarded.
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const AdmobLoadError& error);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const AdmobAdError& error);
  void HandleUserEarnedReward(const AdmobReward& reward);
  void HandleRewardedAdClosed();
  // The counterpart of ShowISBanner for a build that wants the ironSource banner gone again;
  // nothing calls it.
  void HideISBanner();
  // AdMob banner.
  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const AdmobLoadError& error);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  // ironSource banner.
  void BannerAdLoadedEvent();
  void BannerAdLoadFailedEvent(const IronSourceError& error);
  void BannerAdClickedEvent();
  void BannerAdScreenPresentedEvent();
  void BannerAdScreenDismissedEvent();
  void BannerAdLeftApplicationEvent();
  // ironSource interstitial.
  void InterstitialAdReadyEvent();
  void InterstitialAdLoadFailedEvent(const IronSourceError& error);
  void InterstitialAdShowSucceededEvent();
  void InterstitialAdShowFailedEvent(const IronSourceError& error);
  void InterstitialAdClickedEvent();
  void InterstitialAdOpenedEvent();
  void InterstitialAdClosedEvent();
  // ironSource rewarded video.
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClickedEvent(const IronSourcePlacement& placement);
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdRewardedEvent(const IronSourcePlacement& placement);
  void RewardedVideoAdShowFailedEvent(const IronSourceError& error);

  void record(AdRequest request);

  // Before start-up there are no ad objects and no initialised network to ask.
  bool started_ = false;
  ReplacedAds<AdmobInterstitial> replaced_admob_interstitials_;
  ReplacedAds<AdmobRewardedAd> replaced_admob_rewarded_;
  ReplacedAds<AudienceNetworkInterstitial> replaced_fb_interstitials_;
  ReplacedAds<AudienceNetworkRewardedVideo> replaced_fb_rewarded_;
  std::deque<AdRequest> requests_;
  std::uint64_t request_count_ = 0;
  std::function<void(const AdRequest&)> request_listener_;
};

}  // namespace tvremote
