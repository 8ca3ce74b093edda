// The ad manager's rewarded videos: Audience Network first, then AdMob, then ironSource.
#include <charconv>
#include <utility>

#include "ads/ad_toasts.hpp"
#include "ads/google_admob_ad_my.hpp"
#include "ads/stored_ad_keys.hpp"
#include "platform/engine.hpp"
#include "platform/sdk_services.hpp"

namespace tvremote {
namespace {

// "Level ⏭️ Skipped :)" and "More Fatures Unlocked 😊".
constexpr const char* kSkippedToast = "Level \u23ED\uFE0F Skipped :)";
constexpr const char* kUnlockedToast = "More Fatures Unlocked \U0001F60A";

// The shortest text that reads back as `amount`: 10 for ten, 2.5 for two and a half.
std::string shortest_text(double amount) {
  // Large enough for any double: the longest shortest form, such as -1.7976931348623157e+308,
  // takes 24 characters, so the error code of to_chars needs no check.
  char buffer[32];
  // to_chars writes no terminating zero, so the string is built from the range up to the returned
  // end.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, amount).ptr;
  return std::string(buffer, end);
}

}  // namespace

void GoogleAdmobAdMy::ShowRewardedVideoAD(std::string type, int amount) {
  // Copies type into the record before the next call moves it away. As with interstitials, the
  // request is recorded even when the manager has not started.
  record(AdRequest{.kind = AdRequestKind::RewardedVideo,
                   .type = 0,
                   .reward_type = type,
                   .reward_amount = amount});
  ShowRewardedVideoFB(std::move(type), amount);
}

void GoogleAdmobAdMy::ShowRewardedVideoFB(std::string type, int amount) {
  if (!started_) return;
  if (isLoadedAudienceNetworkRewardedVideoAd) {
    // The reward is stored only once a network has an ad to show. A request that falls through to
    // AdMob leaves the values of an ad still on screen untouched here.
    rewardType = std::move(type);
    rewardAmount = amount;
    // Cleared before the show, so that one load serves one request.
    isLoadedAudienceNetworkRewardedVideoAd = false;
    // The flag may come from a replaced object's late load; the current one is shown anyway.
    // What the show answers only tells whether the object is busy until it closes.
    if (rewardedVideoAd && rewardedVideoAd->show())
      replaced_fb_rewarded_.showing(rewardedVideoAd.get());
    return;
  }
  // Starts a load for a later request, then passes this one on. type is still intact here, because
  // the branch that moves it returns.
  LoadRewardedVideoFB();
  ShowRewardedVideoADX(std::move(type), amount);
}

void GoogleAdmobAdMy::ShowRewardedVideoADX(std::string type, int amount) {
  if (!started_) return;
  if (rewardedADX && rewardedADX->is_loaded()) {
    rewardType = std::move(type);
    rewardAmount = amount;
    // Forgets what an earlier ad earned, so that closing this one early pays nothing.
    userRewarded = false;
    // Marked before show(), so that a close or a failure reported during the call can settle the
    // mark.
    replaced_admob_rewarded_.showing(rewardedADX.get());
    rewardedADX->show();
    return;
  }
  RequestrewardedADX();
  ShowISRewarded();
}

// Last link of the chain: with no video available it starts a load for next time and ends the
// request.
void GoogleAdmobAdMy::ShowISRewarded() {
  if (!started_) return;
  IronSourceSdk& ironsource = engine().sdks().ironsource();
  if (ironsource.is_rewarded_video_available()) {
    show_test_toast(" IronSource.Agent.isRewardedVideoAvailable available");
    ironsource.show_rewarded_video();
    return;
  }
  show_test_toast("IronSource.Agent.isRewardedVideoAvailable not ");
  LoadISRewarded();
}

// Same life cycle as LoadInterstitialFB, except that the close also hands out the reward.
void GoogleAdmobAdMy::LoadRewardedVideoFB() {
  // A load still running on the previous object goes on acting on the manager.
  replaced_fb_rewarded_.keep(std::move(rewardedVideoAd));
  rewardedVideoAd = engine().sdks().audience_network().create_rewarded_video(fbVideoAdId);
  rewardedVideoAd->register_with(object());
  // Identifies the reporting object to the handlers, since rewardedVideoAd may have been replaced
  // by then.
  const AudienceNetworkRewardedVideo* ad = rewardedVideoAd.get();
  rewardedVideoAd->set_events(AudienceNetworkRewardedVideoEvents{
      .loaded =
          [this, ad] {
            show_test_toast("RewardedVideoAdDidLoad");
            isLoadedAudienceNetworkRewardedVideoAd = true;
            replaced_fb_rewarded_.settled(ad);
          },
      .failed =
          [this, ad](const std::string&) {
            show_test_toast("RewardedVideoAdDidFailWithError ");
            replaced_fb_rewarded_.settled(ad);
          },
      .impression = [] { show_test_toast("RewardedVideoAdWillLogImpression"); },
      .clicked = [] { show_test_toast("RewardedVideoAdDidClick"); },
      // Whether or not the video was watched to its end.
      .closed =
          [this, ad] {
            show_test_toast("RewardedVideoAdDidClose");
            replaced_fb_rewarded_.settled(ad);
            rewardedVideoAd.reset();
            // Uses the rewardType and rewardAmount that ShowRewardedVideoFB stored; unlike the
            // AdMob path, it does not consult userRewarded.
            dispatch_reward();
            LoadRewardedVideoFB();
          },
  });
  rewardedVideoAd->load();
}

// Readiness is asked of the object itself in ShowRewardedVideoADX, so no loaded flag is kept here.
void GoogleAdmobAdMy::RequestrewardedADX() {
  replaced_admob_rewarded_.keep(std::move(rewardedADX));
  rewardedADX = engine().sdks().admob().create_rewarded(admobRewardedVideoId);
  const AdmobRewardedAd* ad = rewardedADX.get();
  rewardedADX->set_events(AdmobRewardedEvents{
      .loaded =
          [this, ad] {
            HandleRewardedAdLoaded();
            replaced_admob_rewarded_.settled(ad);
          },
      .failed_to_load =
          [this, ad](const AdmobLoadError& error) {
            HandleRewardedAdFailedToLoad(error);
            replaced_admob_rewarded_.settled(ad);
          },
      .opening = [this] { HandleRewardedAdOpening(); },
      .failed_to_show =
          [this, ad](const AdmobAdError& error) {
            // Settled on a failed show too, as the object is then no longer on screen. The handler
            // only logs and requests no new ad.
            replaced_admob_rewarded_.settled(ad);
            HandleRewardedAdFailedToShow(error);
          },
      .earned_reward = [this](const AdmobReward& reward) { HandleUserEarnedReward(reward); },
      .closed =
          [this, ad] {
            // Settled before the handler, which requests the next ad and so moves rewardedADX into
            // the replaced ones.
            replaced_admob_rewarded_.settled(ad);
            HandleRewardedAdClosed();
          },
  });
  rewardedADX->load();
}

void GoogleAdmobAdMy::LoadISRewarded() {
  show_test_toast("LoadISRewarded");
  engine().sdks().ironsource().load_rewarded_video();
}

// Pays out the stored reward. The match on "Skip" is exact and ignores the amount; any other type,
// even an empty one, adds coins. For example, "Skip" with 50 only shows the toast, while "Coins"
// with 50 adds 50 to kCoins.
void GoogleAdmobAdMy::dispatch_reward() {
  if (rewardType == "Skip") {
    show_toast(kSkippedToast);
    return;
  }
  kCoins.add(engine().store(), rewardAmount);
  show_toast(kUnlockedToast);
}

void GoogleAdmobAdMy::HandleRewardedAdLoaded() {
  engine().log().info("HandleRewardedAdLoaded event received");
}

void GoogleAdmobAdMy::HandleRewardedAdFailedToLoad(const AdmobLoadError& error) {
  engine().log().info("HandleRewardedAdFailedToLoad event received with message: " + error.message);
}

void GoogleAdmobAdMy::HandleRewardedAdOpening() {
  engine().log().info("HandleRewardedAdOpening event received");
}

void GoogleAdmobAdMy::HandleRewardedAdFailedToShow(const AdmobAdError& error) {
  engine().log().info("HandleRewardedAdFailedToShow event received with message: " + error.message);
}

// Only notes that the reward was earned; the payout waits for HandleRewardedAdClosed. AdMob's own
// amount is just logged: if it reports 10 and the request asked for 50, 50 is what dispatch_reward
// uses.
void GoogleAdmobAdMy::HandleUserEarnedReward(const AdmobReward& reward) {
  userRewarded = true;
  engine().log().info("HandleRewardedAdRewarded event received for " +
                      shortest_text(reward.amount) + " " + reward.type);
}

void GoogleAdmobAdMy::HandleRewardedAdClosed() {
  // The next ad loads before the reward of this one is handed out.
  RequestrewardedADX();
  engine().log().info("HandleRewardedAdClosed event received");
  // Closing without an earned reward pays nothing. The stored type and amount still belong to this
  // ad, because requesting the next one does not touch them.
  if (userRewarded) dispatch_reward();
  // Reset after the payout, so that one earned reward cannot be paid at a second close.
  userRewarded = false;
}

void GoogleAdmobAdMy::RewardedVideoAdOpenedEvent() {
  show_test_toast("RewardedVideoAdOpenedEvent");
}

void GoogleAdmobAdMy::RewardedVideoAdClickedEvent(const IronSourcePlacement& placement) {
  show_test_toast("RewardedVideoAdClickedEvent placement " + placement.text());
}

// Loads the next video once this one is dismissed, like the interstitial close handler.
void GoogleAdmobAdMy::RewardedVideoAdClosedEvent() {
  show_test_toast("RewardedVideoAdClosedEvent");
  userRewardedIsRewarded = false;
  LoadISRewarded();
}

// Only reported: ShowISRewarded asks the SDK for availability at the moment of each request and
// does not rely on this event.
void GoogleAdmobAdMy::RewardedVideoAvailabilityChangedEvent(bool available) {
  show_test_toast(std::string("RewardedVideoAvailabilityChangedEvent ") +
                  (available ? "True" : "False"));
}

void GoogleAdmobAdMy::RewardedVideoAdStartedEvent() {
  show_test_toast("RewardedVideoAdStartedEvent");
}

void GoogleAdmobAdMy::RewardedVideoAdEndedEvent() {
  show_test_toast("RewardedVideoAdEndedEvent");
}

void GoogleAdmobAdMy::RewardedVideoAdRewardedEvent(const IronSourcePlacement& placement) {
  show_test_toast("RewardedVideoAdRewardedEvent " + placement.text());
  userRewardedIsRewarded = true;
}

// Starts no load; the next one comes from a close or from a ShowISRewarded that finds no video
// available.
void GoogleAdmobAdMy::RewardedVideoAdShowFailedEvent(const IronSourceError& error) {
  show_test_toast("RewardedVideoAdShowFailedEvent " + error.text);
}

}  // namespace tvremote
