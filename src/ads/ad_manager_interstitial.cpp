// The ad manager's interstitials: Audience Network first, then AdMob, then ironSource.
#include "ads/ad_toasts.hpp"
#include "ads/google_admob_ad_my.hpp"
#include "platform/engine.hpp"
#include "platform/sdk_services.hpp"

namespace tvremote {

// The type is recorded with the request but does not influence which network or ad is used.
void GoogleAdmobAdMy::showInterstitial(int type) {
  ShowInterstitialFB(type);
}

void GoogleAdmobAdMy::ShowInterstitialFB(int type) {
  // Recorded before the started_ check, so a request made too early still counts and still reaches
  // the request listener, though it shows nothing.
  record(AdRequest{
      .kind = AdRequestKind::Interstitial, .type = type, .reward_type = {}, .reward_amount = 0});
  // started_ is set by StartWithDelay, which on_start postpones by kDelayedStartSeconds when
  // server ad units are enabled.
  if (!started_) return;
  if (isLoadedAudienceNetworkInterstitialAd) {
    // Cleared before the show, so a second request while this ad is on screen takes the fallback
    // path instead of showing the same object again.
    isLoadedAudienceNetworkInterstitialAd = false;
    // The flag may come from a replaced object's late load; the current one is shown anyway.
    // What the show answers only tells whether the object is busy until it closes.
    if (fbInterstitialAd && fbInterstitialAd->show())
      replaced_fb_interstitials_.showing(fbInterstitialAd.get());
    return;
  }
  // This load serves a later request; the current one moves on at once. With nothing ready
  // anywhere, one call starts a load on Audience Network, on AdMob and on ironSource and shows no
  // ad.
  LoadInterstitialFB();
  ShowInterstitialADX(type);
}

void GoogleAdmobAdMy::ShowInterstitialADX(int /*type*/) {
  if (!started_) return;
  if (interstitialADX && interstitialADX->is_loaded()) {
    // Marked before show(), so that a close reported during the call comes after the mark and can
    // settle it.
    replaced_admob_interstitials_.showing(interstitialADX.get());
    interstitialADX->show();
    return;
  }
  // Replaces the AdMob object even if its load is still running; the request itself goes on to
  // ironSource without waiting.
  RequestinterstitialADX();
  ShowISInterstitial();
}

// Last link of the chain: if ironSource has nothing ready either, a load is started for next time
// and the request ends without an ad.
void GoogleAdmobAdMy::ShowISInterstitial() {
  if (!started_) return;
  show_test_toast("ShowISInterstitial");
  IronSourceSdk& ironsource = engine().sdks().ironsource();
  if (ironsource.is_interstitial_ready()) {
    show_test_toast("iisInterstitialReady");
    ironsource.show_interstitial();
    return;
  }
  show_test_toast("iisInterstitialReady Not ");
  LoadISInterstitial();
}

// Runs at start, after a request that found no loaded ad, and after a close. The flag
// isLoadedAudienceNetworkInterstitialAd is left as it is until a load succeeds.
void GoogleAdmobAdMy::LoadInterstitialFB() {
  // A load still running on the previous object goes on acting on the manager.
  replaced_fb_interstitials_.keep(std::move(fbInterstitialAd));
  fbInterstitialAd = engine().sdks().audience_network().create_interstitial(fbInterstitialAdId);
  fbInterstitialAd->register_with(object());
  // Tells the handlers which object reported: by the time an event arrives, fbInterstitialAd may
  // already hold a newer one.
  const AudienceNetworkInterstitial* ad = fbInterstitialAd.get();
  fbInterstitialAd->set_events(AudienceNetworkInterstitialEvents{
      .loaded =
          [this, ad] {
            show_test_toast("InterstitialAdDidLoad");
            isLoadedAudienceNetworkInterstitialAd = true;
            replaced_fb_interstitials_.settled(ad);
          },
      .failed =
          [this, ad](const std::string&) {
            show_test_toast("FB InterstitialAdDidFailWithError ");
            replaced_fb_interstitials_.settled(ad);
          },
      .impression = [] { show_test_toast("FB InterstitialAdWillLogImpression"); },
      .clicked = [] { show_test_toast("FB InterstitialAdDidClick"); },
      .closed =
          [this, ad] {
            show_test_toast("FB interstitialAdDidClose");
            replaced_fb_interstitials_.settled(ad);
            // With the member emptied first, LoadInterstitialFB has no object to hand over to
            // replaced_fb_interstitials_.
            fbInterstitialAd.reset();
            LoadInterstitialFB();
          },
  });
  fbInterstitialAd->load();
}

// Works like LoadInterstitialFB but without a loaded flag: ShowInterstitialADX asks the current
// object itself, so a late load of a replaced object does not count as ready.
void GoogleAdmobAdMy::RequestinterstitialADX() {
  replaced_admob_interstitials_.keep(std::move(interstitialADX));
  interstitialADX = engine().sdks().admob().create_interstitial(admobInterstitialId);
  const AdmobInterstitial* ad = interstitialADX.get();
  interstitialADX->set_events(AdmobInterstitialEvents{
      .loaded =
          [this, ad] {
            HandleOnAdLoadedInterstitialADX();
            replaced_admob_interstitials_.settled(ad);
          },
      .failed_to_load =
          [this, ad](const AdmobLoadError& error) {
            HandleOnAdFailedToLoadInterstitialADX(error);
            replaced_admob_interstitials_.settled(ad);
          },
      .opening = [this] { HandleOnAdOpeningInterstitialADX(); },
      .closed =
          [this, ad] {
            // Settled before the handler runs, because the handler requests the next ad and
            // thereby moves interstitialADX into the replaced ones.
            replaced_admob_interstitials_.settled(ad);
            HandleOnAdClosedInterstitialADX();
          },
  });
  interstitialADX->load();
}

void GoogleAdmobAdMy::LoadISInterstitial() {
  show_test_toast("LoadISInterstitial");
  engine().sdks().ironsource().load_interstitial();
}

void GoogleAdmobAdMy::HandleOnAdLoadedInterstitialADX() {
  engine().log().info("HandleAdLoaded event received");
}

// Logs only. There is no retry here; the next request that finds no loaded AdMob ad starts another
// load.
void GoogleAdmobAdMy::HandleOnAdFailedToLoadInterstitialADX(const AdmobLoadError& error) {
  engine().log().info("HandleFailedToReceiveAd event received with message: " + error.message);
}

void GoogleAdmobAdMy::HandleOnAdOpeningInterstitialADX() {
  engine().log().info("HandleAdOpening event received");
}

// Preloads the next ad as soon as this one is dismissed, so that a later request can show it
// without falling through.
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

// Starts no load; that is left to the close event or to the next ShowISInterstitial that finds
// nothing ready.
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
