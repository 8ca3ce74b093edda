/*
 * Runs interstitials and rewarded videos through one shared path of load, show and retry, with a
 * scheme for each kind naming the fields and texts to use. A show either uses the ad that is ready
 * or leaves a request and starts a load, whose loaded event then shows the ad. Closing an ad drops
 * it and loads the next one, so that one is ready ahead of the next request. Banners take a
 * simpler path of their own: shown on loading, with no retry.
 */
#include "services/face_book_ads_my.hpp"

#include <type_traits>
#include <utility>

#include "ads/ad_toasts.hpp"
#include "platform/engine.hpp"
#include "platform/sdk_services.hpp"
#include "platform/singleton.hpp"

namespace tvremote {

// Holds member pointers, not references, so one constant for each kind serves whichever object
// runs the templates. The event handlers capture the scheme by reference, so it must outlive the
// ads made with it, as the two namespace-scope constants below do.
template <class Ad>
struct FaceBookAdsMy::Scheme {
  std::unique_ptr<Ad> (AudienceNetworkSdk::*create)(std::string placement_id);
  std::string FaceBookAdsMy::*placement;
  std::unique_ptr<Ad> FaceBookAdsMy::*ad;
  bool FaceBookAdsMy::*loaded;
  bool FaceBookAdsMy::*requested;
  int FaceBookAdsMy::*counter;
  int FaceBookAdsMy::*limit;
  std::string_view no_connection;
  std::string_view loaded_toast;
  std::string_view failure_prefix;
  std::string_view impression;
  std::string_view click;
  std::string_view close;
};

namespace {

const FaceBookAdsMy::Scheme<AudienceNetworkInterstitial> kInterstitial{
    .create = &AudienceNetworkSdk::create_interstitial,
    .placement = &FaceBookAdsMy::fbInterstitialAdId,
    .ad = &FaceBookAdsMy::fbInterstitialAd,
    .loaded = &FaceBookAdsMy::isLoaded,
    .requested = &FaceBookAdsMy::isAdRequestInterFB,
    .counter = &FaceBookAdsMy::adCounterInterFB,
    .limit = &FaceBookAdsMy::adRepeatCountInterFB,
    .no_connection = "No internet connection interload",
    .loaded_toast = "InterstitialAdDidLoad",
    .failure_prefix = "InterstitialAdDidFailWithError ",
    .impression = "InterstitialAdWillLogImpression",
    .click = "InterstitialAdDidClick",
    .close = "interstitialAdDidClose",
};

const FaceBookAdsMy::Scheme<AudienceNetworkRewardedVideo> kRewardedVideo{
    .create = &AudienceNetworkSdk::create_rewarded_video,
    .placement = &FaceBookAdsMy::fbVideoAdId,
    .ad = &FaceBookAdsMy::rewardedVideoAd,
    .loaded = &FaceBookAdsMy::isLoadedVideo,
    .requested = &FaceBookAdsMy::isAdRequestRewardedFB,
    .counter = &FaceBookAdsMy::adCounterRewardedFB,
    .limit = &FaceBookAdsMy::adRepeatCountRewardedFB,
    .no_connection = "No internet connection rewarded",
    .loaded_toast = "RewardedVideoAdDidLoad",
    .failure_prefix = "RewardedVideoAdDidFailWithError ",
    .impression = "RewardedVideoAdWillLogImpression",
    .click = "RewardedVideoAdDidClick",
    .close = "RewardedVideoAdDidClose",
};

// The event record of each kind of ad.
template <class Ad>
using EventsOf =
    std::conditional_t<std::is_same_v<Ad, AudienceNetworkInterstitial>,
                       AudienceNetworkInterstitialEvents, AudienceNetworkRewardedVideoEvents>;

}  // namespace

FaceBookAdsMy::FaceBookAdsMy(std::string banner_placement, std::string interstitial_placement,
                             std::string video_placement)
    : fbBannerAdId(std::move(banner_placement)),
      fbInterstitialAdId(std::move(interstitial_placement)),
      fbVideoAdId(std::move(video_placement)) {}

FaceBookAdsMy::~FaceBookAdsMy() {
  release_instance(Instance, this);
}

void FaceBookAdsMy::on_create() {
  claim_instance(Instance, this);
  // Comes before the loads that on_start begins, which create their ads through this SDK.
  engine().sdks().audience_network().initialize();
}

void FaceBookAdsMy::on_start() {
  LoadInterstitial();
  LoadRewardedVideo();
}

void FaceBookAdsMy::LoadInterstitial() {
  load(kInterstitial);
}

void FaceBookAdsMy::LoadRewardedVideo() {
  load(kRewardedVideo);
}

void FaceBookAdsMy::ShowInterstitial() {
  show(kInterstitial);
}

void FaceBookAdsMy::ShowRewardedVideo() {
  show(kRewardedVideo);
}

void FaceBookAdsMy::event_toast(std::string_view text) const {
  if (isTesting) show_toast(std::string(text));
}

template <class Ad>
void FaceBookAdsMy::load(const Scheme<Ad>& s) {
  // Checked before the current ad is touched, so an offline call leaves the ad, its flags and its
  // counter as they were. A request left by show stays set and is met by a later load that
  // succeeds.
  if (!engine().device().internet_reachable()) {
    // Nothing is retried: a later show request starts a new load.
    show_test_toast(std::string(s.no_connection));
    return;
  }
  // The previous ad goes with its pending events.
  this->*s.ad = (engine().sdks().audience_network().*s.create)(this->*s.placement);
  Ad& ad = *(this->*s.ad);
  ad.register_with(object());
  // The handlers go in before the load starts, so its result finds them in place.
  ad.set_events(EventsOf<Ad>{
      .loaded =
          [this, &s] {
            event_toast(s.loaded_toast);
            this->*s.loaded = true;
            // A success ends the row of failures, so the next load starts with its full number of
            // retries.
            this->*s.counter = 0;
            if (!(this->*s.requested)) return;
            // Shown now, so a later show request must not ask this ad to show again.
            this->*s.loaded = false;
            // One request buys one show. Left set, it would also show the ad that is loaded after
            // this one closes.
            this->*s.requested = false;
            (this->*s.ad)->show();
          },
      .failed = [this, &s](const std::string&) { on_failed(s); },
      .impression =
          [this, &s] {
            this->*s.counter = 0;
            event_toast(s.impression);
          },
      .clicked = [this, &s] { event_toast(s.click); },
      .closed =
          [this, &s] {
            event_toast(s.close);
            (this->*s.ad).reset();
            this->*s.counter = 0;
            // When show finds an ad ready it leaves the request set, so without this reset the
            // replacement loaded below would appear by itself as soon as it arrived.
            this->*s.requested = false;
            load(s);
          },
  });
  ad.load();
}

template <class Ad>
void FaceBookAdsMy::on_failed(const Scheme<Ad>& s) {
  int& counter = this->*s.counter;
  // The test comes before the increment, so with a limit of 5 and a counter at 0 the first six
  // failures each start another load, taking the counter to 6; the seventh finds 6 above 5 and
  // stops. The request flag is not touched here.
  if (counter > this->*s.limit) return;
  ++counter;
  event_toast(std::string(s.failure_prefix) + std::to_string(counter));
  load(s);
}

template <class Ad>
void FaceBookAdsMy::show(const Scheme<Ad>& s) {
  // Gives a request made after the retries ran out a new round of them.
  this->*s.counter = 0;
  this->*s.requested = true;
  if (this->*s.loaded && this->*s.ad) {
    // Cleared so that a second request does not show the same ad again. The ad object itself stays
    // until its close event drops it.
    this->*s.loaded = false;
    (this->*s.ad)->show();
    return;
  }
  // The ad is shown as soon as it loads, because a show was asked for.
  load(s);
}

void FaceBookAdsMy::LoadBanner() {
  // Drops the old banner first, so two are not held while the new one is created.
  fbBannerAd.reset();
  fbBannerAd = engine().sdks().audience_network().create_banner(
      fbBannerAdId, AudienceNetworkBannerSize::Height50);
  fbBannerAd->register_with(object());
  fbBannerAd->set_events(AudienceNetworkBannerEvents{
      .loaded =
          [this] {
            fbBannerAd->show(AudienceNetworkAdPosition::Bottom);
            event_toast("AdViewDidLoad");
          },
      // Nothing is retried.
      .failed = [this](const std::string&) { event_toast("AdViewDidFailWithError"); },
      .clicked = [this] { event_toast("AdViewDidClick"); },
  });
  fbBannerAd->load();
}

}  // namespace tvremote
