/*
 * Turns the present state of four ad components into one line of text apiece and puts those lines
 * into the lab's labels. The state functions build strings from a component's public fields; the
 * one for ironSource also asks the SDK and the key-value store. on_frame() runs refresh(), which
 * pairs the functions with their labels, unless the back key sends the user to the start screen
 * first.
 */
#include "app/scenes/ad_lab_board.hpp"

#include <utility>

#include "ads/stored_ad_keys.hpp"
#include "platform/engine.hpp"
#include "platform/sdk_services.hpp"
#include "screens/scene_names.hpp"

namespace tvremote {
namespace {

std::string flag(bool value) {
  return value ? "yes" : "no";
}

// Sets the text only when it changed, so an idle lab does not keep the page redrawing.
void show(TextLabel& label, std::string text) {
  if (label.text() != text) label.set_text(std::move(text));
}

}  // namespace

std::string face_book_state(const FaceBookAdsMy& ads) {
  return "isTesting " + flag(ads.isTesting) + " | interstitial: isLoaded " + flag(ads.isLoaded) +
         ", isAdRequestInterFB " + flag(ads.isAdRequestInterFB) + ", adCounterInterFB " +
         std::to_string(ads.adCounterInterFB) + " of " + std::to_string(ads.adRepeatCountInterFB) +
         " | rewarded video: isLoadedVideo " + flag(ads.isLoadedVideo) +
         ", isAdRequestRewardedFB " + flag(ads.isAdRequestRewardedFB) + ", adCounterRewardedFB " +
         std::to_string(ads.adCounterRewardedFB) + " of " +
         std::to_string(ads.adRepeatCountRewardedFB) + " | banner " +
         (ads.fbBannerAd ? "made" : "none");
}

std::string iron_source_state(const IsTestMy& ads, IronSourceSdk& sdk, KeyValueStore& store) {
  // Readiness is asked of the SDK at the moment of the call, so the text follows the SDK even
  // where the component keeps no flag for it.
  return "interstitial ready " + flag(sdk.is_interstitial_ready()) +
         " | rewarded video available " + flag(sdk.is_rewarded_video_available()) +
         " | userRewardedIsRewarded " + flag(ads.userRewardedIsRewarded) +
         " | showBannerServerJson " + std::to_string(kShowBannerServerJson.read(store));
}

std::string adx_state(const PelmarADX& ads) {
  // The pointer is tested before is_loaded() is called through it, so an ad object that does not
  // exist reads as "no".
  return "interstitial loaded " + flag(ads.interstitialADX && ads.interstitialADX->is_loaded()) +
         " | rewarded loaded " + flag(ads.rewardedADX && ads.rewardedADX->is_loaded()) +
         " | banner " + (ads.bannerView ? "requested" : "none");
}

std::string ombra_state(const OmbraAdsTestingMy& ads) {
  return "showBanner " + flag(ads.showBanner) + " | ombraAdsTestMode " +
         flag(ads.ombraAdsTestMode) + " | ombraAdsGameId " + ads.ombraAdsGameId;
}

void AdLabBoard::on_frame() {
  if (engine().back_key_went_down()) {
    engine().load_scene(kAppStartScene);
    return;
  }
  refresh();
}

void AdLabBoard::refresh() {
  // No pointer is tested here, and on_start() already comes this way, so the watched components
  // and labels must be set when the board is made.
  show(*labels_.faceBook, face_book_state(*watched_.faceBook));
  show(*labels_.ironSource,
       iron_source_state(*watched_.ironSource, engine().sdks().ironsource(), engine().store()));
  show(*labels_.adx, adx_state(*watched_.adx));
  show(*labels_.ombra, ombra_state(*watched_.ombra));
}

}  // namespace tvremote
