// The ad manager's banner: Audience Network, on its failure AdMob, on that failure ironSource.
#include "ads/ad_toasts.hpp"
#include "ads/google_admob_ad_my.hpp"
#include "ads/stored_ad_keys.hpp"
#include "platform/engine.hpp"
#include "platform/sdk_services.hpp"

namespace tvremote {

// First link of the banner chain, run from StartWithDelay when showBannerAd is set. A banner that
// loads ends the chain here; only the failure handler goes on to AdMob.
void GoogleAdmobAdMy::LoadBannerFB() {
  // Releases the old banner first; the assignment alone would create the new one while the old one
  // still existed.
  fbBannerAd.reset();
  fbBannerAd = engine().sdks().audience_network().create_banner(
      fbBannerAdId, AudienceNetworkBannerSize::Height50);
  fbBannerAd->register_with(object());
  // Handlers are attached before load() so that no result can arrive unheard. They capture this,
  // so the manager must outlive the banner.
  fbBannerAd->set_events(AudienceNetworkBannerEvents{
      .loaded =
          [this] {
            fbBannerAd->show(AudienceNetworkAdPosition::Bottom);
            show_test_toast("AdViewDidLoad");
          },
      .failed =
          [this](const std::string&) {
            // The error text is not used: whatever the failure, AdMob is tried next.
            RequestBannerADX();
            show_test_toast("AdViewDidFailWithError");
          },
      .clicked = [] { show_test_toast("AdViewDidClick"); },
  });
  fbBannerAd->load();
}

// By now admobBannerId is final, because StartWithDelay settles the server and test ids before it
// starts the banner chain.
void GoogleAdmobAdMy::RequestBannerADX() {
  // Shown by the SDK at its anchor once loaded; the manager never shows or hides it.
  bannerView = engine().sdks().admob().create_banner(admobBannerId, AdmobBannerSize::Standard,
                                                     AdmobAdPosition::Bottom);
  bannerView->set_events(AdmobBannerEvents{
      .loaded = [this] { HandleOnAdLoaded(); },
      .failed_to_load = [this](const AdmobLoadError& error) { HandleOnAdFailedToLoad(error); },
      .opened = [this] { HandleOnAdOpened(); },
      .closed = [this] { HandleOnAdClosed(); },
  });
  bannerView->load();
}

// Last link of the chain: a failure here reaches BannerAdLoadFailedEvent, which only reports it.
void GoogleAdmobAdMy::LoadISBanner() {
  show_test_toast("LoadISBanner");
  // Displayed by ironSource once loaded.
  engine().sdks().ironsource().load_banner(IronSourceBannerSize::Banner,
                                           IronSourceBannerPosition::Bottom);
}

void GoogleAdmobAdMy::ShowISBanner() {
  // Only a stored value of exactly 1 lets the banner show; HideISBanner has no such condition.
  if (kShowBannerServerJson.read(engine().store()) != 1) return;
  show_test_toast("ShowISBanner");
  engine().sdks().ironsource().display_banner();
}

void GoogleAdmobAdMy::HideISBanner() {
  show_test_toast("HideISBanner");
  engine().sdks().ironsource().hide_banner();
}

void GoogleAdmobAdMy::HandleOnAdLoaded() {
  engine().log().info("HandleAdLoaded event received");
}

// Besides logging, this handler carries the chain on from AdMob to ironSource.
void GoogleAdmobAdMy::HandleOnAdFailedToLoad(const AdmobLoadError& error) {
  engine().log().info("HandleFailedToReceiveAd event received with message: " + error.message);
  LoadISBanner();
}

void GoogleAdmobAdMy::HandleOnAdOpened() {
  engine().log().info("HandleAdOpened event received");
}

void GoogleAdmobAdMy::HandleOnAdClosed() {
  engine().log().info("HandleAdClosed event received");
}

// The ironSource handlers from here on are connected once, by initalizeIs, and not for each banner
// load.
void GoogleAdmobAdMy::BannerAdLoadedEvent() {
  show_test_toast("BannerAdLoadedEvent");
}

void GoogleAdmobAdMy::BannerAdLoadFailedEvent(const IronSourceError& error) {
  show_test_toast("BannerAdLoadFailedEvent " + error.text);
}

void GoogleAdmobAdMy::BannerAdClickedEvent() {
  show_test_toast("BannerAdClickedEvent");
}

void GoogleAdmobAdMy::BannerAdScreenPresentedEvent() {
  show_test_toast("BannerAdScreenPresentedEvent");
}

void GoogleAdmobAdMy::BannerAdScreenDismissedEvent() {
  show_test_toast("BannerAdScreenDismissedEvent");
}

void GoogleAdmobAdMy::BannerAdLeftApplicationEvent() {
  show_test_toast("BannerAdLeftApplicationEvent");
}

}  // namespace tvremote
