// The ad manager's interstitials: Audience Network first, then AdMob, then ironSource.
#include "ads/ad_toasts.hpp"
#include "ads/google_admob_ad_my.hpp"
#include "platform/engine.hpp"

namespace tvremote {

void GoogleAdmobAdMy::showInterstitial(int type) {
  ShowInterstitialFB(type);
}

void GoogleAdmobAdMy::ShowInterstitialFB(int type) {
  record(AdRequest{
      .kind = AdRequestKind::Interstitial, .type = type, .reward_type = {}, .reward_amount = 0});
  if (isLoadedAudienceNetworkInterstitialAd && fbInterstitialAd) {
    isLoadedAudienceNetworkInterstitialAd = false;
    fbInterstitialAd->show();
    return;
  }
  ShowInterstitialADX(type);
}

void GoogleAdmobAdMy::ShowInterstitialADX(int /*type*/) {
  if (interstitialADX && interstitialADX->is_loaded()) {
    interstitialADX->show();
    return;
  }
  ShowISInterstitial();
}

void GoogleAdmobAdMy::ShowISInterstitial() {
  if (!ironsource_initialised_) return;
  IronSourceSdk& ironsource = engine().ironsource();
  if (ironsource.is_interstitial_ready()) ironsource.show_interstitial();
}

void GoogleAdmobAdMy::LoadInterstitialFB() {
  // The previous object goes with its pending callbacks.
  fbInterstitialAd = engine().audience_network().create_interstitial(fbInterstitialAdId);
  fbInterstitialAd->register_with(object());
  fbInterstitialAd->set_events(AudienceNetworkInterstitialEvents{
      .loaded =
          [this] {
            show_test_toast("InterstitialAdDidLoad");
            isLoadedAudienceNetworkInterstitialAd = true;
          },
      .failed = [](const std::string&) { show_test_toast("FB InterstitialAdDidFailWithError "); },
      .impression = [] { show_test_toast("FB InterstitialAdWillLogImpression"); },
      .clicked = [] { show_test_toast("FB InterstitialAdDidClick"); },
      .closed =
          [this] {
            show_test_toast("FB interstitialAdDidClose");
            fbInterstitialAd.reset();
            LoadInterstitialFB();
          },
  });
  fbInterstitialAd->load();
}

void GoogleAdmobAdMy::RequestinterstitialADX() {
  interstitialADX = engine().admob().create_interstitial(admobInterstitialId);
  interstitialADX->set_events(AdmobInterstitialEvents{
      .loaded = [this] { HandleOnAdLoadedInterstitialADX(); },
      .failed_to_load =
          [this](const AdmobLoadError& error) { HandleOnAdFailedToLoadInterstitialADX(error); },
      .opening = [this] { HandleOnAdOpeningInterstitialADX(); },
      .closed = [this] { HandleOnAdClosedInterstitialADX(); },
  });
  interstitialADX->load();
}

void GoogleAdmobAdMy::LoadISInterstitial() {
  show_test_toast("LoadISInterstitial");
  engine().ironsource().load_interstitial();
}

void GoogleAdmobAdMy::HandleOnAdLoadedInterstitialADX() {
  engine().log().info("HandleAdLoaded event received");
}

void GoogleAdmobAdMy::HandleOnAdFailedToLoadInterstitialADX(const AdmobLoadError& error) {
  engine().log().info("HandleFailedToReceiveAd event received with message: " + error.message);
}

void GoogleAdmobAdMy::HandleOnAdOpeningInterstitialADX() {
  engine().log().info("HandleAdOpening event received");
}

void GoogleAdmobAdMy::HandleOnAdClosedInterstitialADX() {
  engine().log().info("HandleAdClosed event received");
  RequestinterstitialADX();
}

void GoogleAdmobAdMy::InterstitialAdReadyEvent() {
  show_test_toast("InterstitialAdReadyEvent");
}

void GoogleAdmobAdMy::InterstitialAdLoadFailedEvent(const IronSourceError& error) {
  show_test_toast("InterstitialAdLoadFailedEvent " + error.text);
}

void GoogleAdmobAdMy::InterstitialAdShowSucceededEvent() {
  show_test_toast("InterstitialAdShowSucceededEvent");
}

void GoogleAdmobAdMy::InterstitialAdShowFailedEvent(const IronSourceError& error) {
  show_test_toast("InterstitialAdShowFailedEvent " + error.text);
}

void GoogleAdmobAdMy::InterstitialAdClickedEvent() {
  show_test_toast("InterstitialAdClickedEvent ");
}

void GoogleAdmobAdMy::InterstitialAdOpenedEvent() {
  show_test_toast("InterstitialAdOpenedEvent");
}

void GoogleAdmobAdMy::InterstitialAdClosedEvent() {
  show_test_toast("InterstitialAdClosedEvent ");
  LoadISInterstitial();
}

}  // namespace tvremote
