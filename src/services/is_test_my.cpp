/*
 * Runs ironSource ads for one scene object. Starting it initialises the SDK, subscribes the event
 * methods and requests a banner, an interstitial and a rewarded video, so the show methods have
 * something to present later. Showing an interstitial or a rewarded video either presents a ready
 * ad or requests one for a later call, and closing one requests its successor. The remaining event
 * methods only put up a toast, apart from the reward event, which also sets a flag.
 */
#include "services/is_test_my.hpp"

#include "ads/ad_toasts.hpp"
#include "ads/ironsource_subscriptions.hpp"
#include "ads/stored_ad_keys.hpp"
#include "platform/engine.hpp"
#include "platform/sdk_services.hpp"

namespace tvremote {

// The SDK is initialised and the event methods subscribed before the first loads, so the outcome
// of those loads reaches this object.
void IsTestMy::on_start() {
  initalizeIs();
  LoadISBanner();
  LoadISInterstitial();
  LoadISRewarded();
}

// Both directions are passed on: true when the app goes away, false when it comes back.
void IsTestMy::on_pause(bool paused) {
  engine().sdks().ironsource().on_application_pause(paused);
}

void IsTestMy::initalizeIs() {
  IronSourceSdk& is = engine().sdks().ironsource();
  is.init(IronSource_APP_KEY);
  // The subscriptions go with this object.
  subscribe_to_every_ironsource_event(is, object(), *this);
}

void IsTestMy::LoadISBanner() {
  show_test_toast("LoadISBanner");
  engine().sdks().ironsource().load_banner(IronSourceBannerSize::Banner,
                                           IronSourceBannerPosition::Bottom);
}

// The stored value is read on each call, so a change counts from the next call on. With any value
// but 1 the method returns before the toast and the SDK is not asked.
void IsTestMy::ShowISBanner() {
  if (kShowBannerServerJson.read(engine().store()) != 1) return;
  show_test_toast("ShowISBanner");
  engine().sdks().ironsource().display_banner();
}

void IsTestMy::LoadISInterstitial() {
  show_test_toast("LoadISInterstitial");
  engine().sdks().ironsource().load_interstitial();
}

// When nothing is ready, this call shows nothing: it starts a load, and InterstitialAdReadyEvent
// does not show the result, so the caller has to ask again.
void IsTestMy::ShowISInterstitial() {
  show_test_toast("ShowISInterstitial");
  IronSourceSdk& is = engine().sdks().ironsource();
  if (is.is_interstitial_ready()) {
    show_test_toast("iisInterstitialReady");
    is.show_interstitial();
    return;
  }
  show_test_toast("iisInterstitialReady Not ");
  LoadISInterstitial();
}

void IsTestMy::LoadISRewarded() {
  show_test_toast("LoadISRewarded");
  engine().sdks().ironsource().load_rewarded_video();
}

// Works like ShowISInterstitial: a call that finds no video starts a load and ends without showing
// one.
void IsTestMy::ShowISRewarded() {
  IronSourceSdk& is = engine().sdks().ironsource();
  if (is.is_rewarded_video_available()) {
    show_test_toast(" IronSource.Agent.isRewardedVideoAvailable available");
    is.show_rewarded_video();
    return;
  }
  show_test_toast("IronSource.Agent.isRewardedVideoAvailable not ");
  LoadISRewarded();
}

void IsTestMy::BannerAdLoadedEvent() {
  show_test_toast("BannerAdLoadedEvent");
}

void IsTestMy::BannerAdLoadFailedEvent(const IronSourceError& error) {
  show_test_toast("BannerAdLoadFailedEvent " + error.text);
}

void IsTestMy::BannerAdClickedEvent() {
  show_test_toast("BannerAdClickedEvent");
}

void IsTestMy::BannerAdScreenPresentedEvent() {
  show_test_toast("BannerAdScreenPresentedEvent");
}

void IsTestMy::BannerAdScreenDismissedEvent() {
  show_test_toast("BannerAdScreenDismissedEvent");
}

void IsTestMy::BannerAdLeftApplicationEvent() {
  show_test_toast("BannerAdLeftApplicationEvent");
}

void IsTestMy::InterstitialAdReadyEvent() {
  show_test_toast("InterstitialAdReadyEvent");
}

// A failed load is not repeated from here. The next attempt comes from a ShowISInterstitial call
// that finds nothing ready, or after an interstitial closes.
void IsTestMy::InterstitialAdLoadFailedEvent(const IronSourceError& error) {
  show_test_toast("InterstitialAdLoadFailedEvent " + error.text);
}

void IsTestMy::InterstitialAdShowSucceededEvent() {
  show_test_toast("InterstitialAdShowSucceededEvent");
}

void IsTestMy::InterstitialAdShowFailedEvent(const IronSourceError& error) {
  show_test_toast("InterstitialAdShowFailedEvent " + error.text);
}

void IsTestMy::InterstitialAdClickedEvent() {
  show_test_toast("InterstitialAdClickedEvent ");
}

void IsTestMy::InterstitialAdOpenedEvent() {
  show_test_toast("InterstitialAdOpenedEvent");
}

// Loads the next interstitial as soon as this one is gone, to give it time before the next show
// call.
void IsTestMy::InterstitialAdClosedEvent() {
  show_test_toast("InterstitialAdClosedEvent ");
  LoadISInterstitial();
}

void IsTestMy::RewardedVideoAdOpenedEvent() {
  show_test_toast("RewardedVideoAdOpenedEvent");
}

void IsTestMy::RewardedVideoAdClickedEvent(const IronSourcePlacement& placement) {
  show_test_toast("RewardedVideoAdClickedEvent placement " + placement.text());
}

// No reward is granted: the component only records that one was earned.
void IsTestMy::RewardedVideoAdClosedEvent() {
  show_test_toast("RewardedVideoAdClosedEvent");
  // Readies the flag for the next video, so code that wants the reward state must read it before
  // this event. If the reward event arrives after the closing one, the flag stays true until the
  // next video closes.
  userRewardedIsRewarded = false;
  LoadISRewarded();
}

// The value is not kept: ShowISRewarded asks the SDK itself at the moment of showing.
void IsTestMy::RewardedVideoAvailabilityChangedEvent(bool available) {
  show_test_toast(std::string("RewardedVideoAvailabilityChangedEvent ") +
                  (available ? "True" : "False"));
}

void IsTestMy::RewardedVideoAdStartedEvent() {
  show_test_toast("RewardedVideoAdStartedEvent");
}

void IsTestMy::RewardedVideoAdEndedEvent() {
  show_test_toast("RewardedVideoAdEndedEvent");
}

void IsTestMy::RewardedVideoAdRewardedEvent(const IronSourcePlacement& placement) {
  show_test_toast("RewardedVideoAdRewardedEvent " + placement.text());
  userRewardedIsRewarded = true;
}

void IsTestMy::RewardedVideoAdShowFailedEvent(const IronSourceError& error) {
  show_test_toast("RewardedVideoAdShowFailedEvent " + error.text);
}

}  // namespace tvremote
