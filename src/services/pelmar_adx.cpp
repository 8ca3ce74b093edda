/*
 * Requests and shows AdMob ads from the sample units and logs what happens to them. Starting the
 * component initialises the SDK and requests an interstitial, a rewarded ad and an app-open ad; a
 * banner comes only from RequestBanner. Each request creates a new ad object, attaches its event
 * handlers and then loads it. The show methods present the held ad if it is loaded and otherwise
 * request another, and closing a full-screen ad requests the next one.
 */
#include "services/pelmar_adx.hpp"

#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "ads/app_open_ad_helper.hpp"
#include "platform/engine.hpp"
#include "platform/sdk_services.hpp"
#include "platform/singleton.hpp"

namespace tvremote {
namespace {

// General decimal notation, never an exponent: ten is "10", two and a half "2.5", a million
// "1000000". The shortest digits that read back as the same number.
std::string amount_text(double amount) {
  // The longest fixed form of a double: 309 integer digits, a sign, a point and 17 more.
  std::array<char, 400> text{};
  // The result's error code needs no check because the buffer holds even the longest output.
  const auto written =
      std::to_chars(text.data(), text.data() + text.size(), amount, std::chars_format::fixed);
  // std::to_chars writes no terminating zero, so the end pointer it returns sets the string's
  // length.
  return std::string(text.data(), written.ptr);
}

}  // namespace

// Initialisation is started first. Its completion callback is empty: the requests below follow at
// once and do not wait for it.
void PelmarADX::on_start() {
  engine().sdks().admob().initialize(object(), [] {});
  RequestinterstitialADX();
  RequestrewardedADX();
  AppOpenRequest();
}

void PelmarADX::on_pause(bool paused) {
  if (!paused) checked_instance<AppOpenAdHelper>().ShowAdIfAvailable();
}

void PelmarADX::log(std::string_view line) {
  engine().log().info(line);
}

void PelmarADX::RequestBanner() {
  // The old view is moved aside first because the assignment below would destroy it. After three
  // requests, two views are in the list and the third is in bannerView.
  if (bannerView) earlier_banners_.push_back(std::move(bannerView));
  bannerView = engine().sdks().admob().create_banner(
      std::string(kSampleAdxBannerUnit), AdmobBannerSize::Standard, AdmobAdPosition::Top);
  // Handlers are attached before load() so that no event of the load is missed. They capture a
  // plain `this`, so a view must not outlive the component; the component owns it for that reason.
  bannerView->set_events(AdmobBannerEvents{
      .loaded = [this] { HandleOnAdLoaded(); },
      .failed_to_load = [this](const AdmobLoadError& error) { HandleOnAdFailedToLoad(error); },
      .opened = [this] { HandleOnAdOpened(); },
      .closed = [this] { HandleOnAdClosed(); },
  });
  bannerView->load();
}

// Assigning the new object gives up the interstitial held before, whether or not it was shown.
void PelmarADX::RequestinterstitialADX() {
  interstitialADX =
      engine().sdks().admob().create_interstitial(std::string(kSampleAdxInterstitialUnit));
  interstitialADX->set_events(AdmobInterstitialEvents{
      .loaded = [this] { HandleOnAdLoadedInterstitialADX(); },
      .failed_to_load =
          [this](const AdmobLoadError& error) { HandleOnAdFailedToLoadInterstitialADX(error); },
      .opening = [this] { HandleOnAdOpeningInterstitialADX(); },
      .closed = [this] { HandleOnAdClosedInterstitialADX(); },
  });
  interstitialADX->load();
}

void PelmarADX::ShowInterstitialADX() {
  if (interstitialADX && interstitialADX->is_loaded()) {
    interstitialADX->show();
    return;
  }
  RequestinterstitialADX();
}

// Follows the same order as the interstitial: create, attach the handlers, then load. The ad held
// before is replaced here too.
void PelmarADX::RequestrewardedADX() {
  rewardedADX = engine().sdks().admob().create_rewarded(std::string(kSampleAdxRewardedUnit));
  rewardedADX->set_events(AdmobRewardedEvents{
      .loaded = [this] { HandleRewardedAdLoaded(); },
      .failed_to_load =
          [this](const AdmobLoadError& error) { HandleRewardedAdFailedToLoad(error); },
      .opening = [this] { HandleRewardedAdOpening(); },
      .failed_to_show = [this](const AdmobAdError& error) { HandleRewardedAdFailedToShow(error); },
      .earned_reward = [this](const AdmobReward& reward) { HandleUserEarnedReward(reward); },
      .closed = [this] { HandleRewardedAdClosed(); },
  });
  rewardedADX->load();
}

// A call without a loaded ad only requests one; HandleRewardedAdLoaded does not show it, so
// another call is needed. An earned reward is reported through HandleUserEarnedReward, not by this
// method.
void PelmarADX::ShowRewardedAd() {
  if (rewardedADX && rewardedADX->is_loaded()) {
    rewardedADX->show();
    return;
  }
  RequestrewardedADX();
}

// Only loads. The ad is shown from on_pause, when the app comes back.
void PelmarADX::AppOpenRequest() {
  checked_instance<AppOpenAdHelper>().LoadAd();
}

void PelmarADX::HandleOnAdLoaded() {
  log("HandleAdLoaded event received");
}

// A failed banner load is logged and not tried again; the next attempt is the next RequestBanner
// call.
void PelmarADX::HandleOnAdFailedToLoad(const AdmobLoadError& error) {
  log("HandleFailedToReceiveAd event received with message: " + error.message);
}

void PelmarADX::HandleOnAdOpened() {
  log("HandleAdOpened event received");
}

void PelmarADX::HandleOnAdClosed() {
  log("HandleAdClosed event received");
}

// Logs the same text as the banner's handler, so the log line alone does not tell which of the two
// ads was loaded. The failure and closing lines are shared in the same way.
void PelmarADX::HandleOnAdLoadedInterstitialADX() {
  log("HandleAdLoaded event received");
}

void PelmarADX::HandleOnAdFailedToLoadInterstitialADX(const AdmobLoadError& error) {
  log("HandleFailedToReceiveAd event received with message: " + error.message);
}

void PelmarADX::HandleOnAdOpeningInterstitialADX() {
  log("HandleAdOpening event received");
}

// An AdMob interstitial can be shown once, so closing it is the moment to request another for the
// next ShowInterstitialADX.
void PelmarADX::HandleOnAdClosedInterstitialADX() {
  log("HandleAdClosed event received");
  RequestinterstitialADX();
}

void PelmarADX::HandleRewardedAdLoaded() {
  log("HandleRewardedAdLoaded event received");
}

// No retry here either: the next request comes from ShowRewardedAd when it finds no loaded ad.
void PelmarADX::HandleRewardedAdFailedToLoad(const AdmobLoadError& error) {
  log("HandleRewardedAdFailedToLoad event received with message: " + error.message);
}

void PelmarADX::HandleRewardedAdOpening() {
  log("HandleRewardedAdOpening event received");
}

void PelmarADX::HandleRewardedAdFailedToShow(const AdmobAdError& error) {
  log("HandleRewardedAdFailedToShow event received with message: " + error.message);
}

// Nothing is granted.
void PelmarADX::HandleUserEarnedReward(const AdmobReward& reward) {
  // An amount of 10 with the type "coins" ends the line in "for 10 coins"; std::to_string would
  // have written 10.000000.
  log("HandleRewardedAdRewarded event received for " + amount_text(reward.amount) + " " +
      reward.type);
}

void PelmarADX::HandleRewardedAdClosed() {
  RequestrewardedADX();
  log("HandleRewardedAdClosed event received");
}

}  // namespace tvremote
