#include "ads/google_admob_ad_my.hpp"

#include <optional>
#include <utility>

#include "ads/ad_toasts.hpp"
#include "ads/admob_server.hpp"
#include "ads/app_open_ad_helper.hpp"
#include "ads/game_constants.hpp"
#include "ads/ironsource_subscriptions.hpp"
#include "ads/stored_ad_keys.hpp"
#include "platform/engine.hpp"
#include "platform/sdk_services.hpp"
#include "platform/singleton.hpp"

namespace tvremote {
namespace {

// The downloaded id when there is a non-empty one, else `current`; then the stored id over
// that whenever the store holds the key, even empty: a server that sends an empty id may mean
// to switch that format off.
std::string chosen_ad_unit(const std::optional<std::string>& downloaded, const StoredString& key,
                           KeyValueStore& store, std::string current) {
  if (downloaded && !downloaded->empty()) current = *downloaded;
  return key.read(store, current);
}

}  // namespace

GoogleAdmobAdMy::~GoogleAdmobAdMy() {
  release_instance(AdEntryPoints::Instance, static_cast<AdEntryPoints*>(this));
  release_instance(Instance, this);
}

void GoogleAdmobAdMy::on_create() {
  claim_instance(Instance, this);
  // Only the manager that holds `Instance` answers the layers below.
  if (Instance == this) claim_instance(AdEntryPoints::Instance, static_cast<AdEntryPoints*>(this));
}

void GoogleAdmobAdMy::on_start() {
  object().keep_across_scenes();
  if (serverAdUnitsEnabled) {
    engine().call_later(object(), kDelayedStartSeconds, [this] { StartWithDelay(); });
    return;
  }
  StartWithDelay();
}

void GoogleAdmobAdMy::StartWithDelay() {
  started_ = true;
  if (serverAdUnitsEnabled) ChooseServerAdUnits();
  const GameConstants& flags = checked_instance<GameConstants>();
  if (flags.isTestAdEnabled || flags.isTesting) {
    show_toast(std::string(kUsingTestAdUnitsToast));
    admobBannerId = kTestBannerUnit;
    admobInterstitialId = kTestInterstitialUnit;
    admobRewardedVideoId = kTestRewardedUnit;
  }
  // Nothing waits for the SDK to be ready.
  engine().sdks().admob().initialize(object(), [] {});
  AppOpenRequest();
  InitializeAudienceNetworkAds();
  initalizeIs();
  if (showBannerAd) LoadBannerFB();
  RequestinterstitialADX();
  RequestrewardedADX();
  LoadInterstitialFB();
  LoadRewardedVideoFB();
  LoadISInterstitial();
  LoadISRewarded();
}

void GoogleAdmobAdMy::ChooseServerAdUnits() {
  KeyValueStore& store = engine().store();
  admobBannerId =
      chosen_ad_unit(AdmobServerAdUnits::BannerId, kBannerId, store, std::move(admobBannerId));
  admobInterstitialId = chosen_ad_unit(AdmobServerAdUnits::InterstitialId, kInterstitialId, store,
                                       std::move(admobInterstitialId));
  admobRewardedVideoId = chosen_ad_unit(AdmobServerAdUnits::RewardId, kRewardId, store,
                                        std::move(admobRewardedVideoId));
}

void GoogleAdmobAdMy::on_pause(bool paused) {
  engine().sdks().ironsource().on_application_pause(paused);
  if (paused) return;
  KeyValueStore& store = engine().store();
  kOpenAdsTimes.add(store, 1);
  // The fixed count of 4, whatever AppOpenAdAfterTimesX says.
  if (kOpenAdsTimes.read(store) > 3) {
    kOpenAdsTimes.write(store, 0);
    checked_instance<AppOpenAdHelper>().ShowAdIfAvailable();
  }
}

void GoogleAdmobAdMy::AppOpenRequest() {
  checked_instance<AppOpenAdHelper>().LoadAd();
}

void GoogleAdmobAdMy::InitializeAudienceNetworkAds() {
  engine().sdks().audience_network().initialize();
  if (!fbTestAds) return;
  fbBannerAdId = kFbTestBanner;
  fbInterstitialAdId = kFbTestInterstitial;
  fbVideoAdId = kFbTestRewardedVideo;
}

void GoogleAdmobAdMy::initalizeIs() {
  IronSourceSdk& ironsource = engine().sdks().ironsource();
  ironsource.init(IronSource_APP_KEY);
  // Never removed: the manager lives as long as the run.
  subscribe_to_every_ironsource_event(ironsource, object(), *this);
}

void GoogleAdmobAdMy::set_request_listener(std::function<void(const AdRequest&)> listener) {
  request_listener_ = std::move(listener);
}

void GoogleAdmobAdMy::record(AdRequest request) {
  if (requests_.size() == kRecordedRequests) requests_.pop_front();
  requests_.push_back(std::move(request));
  ++request_count_;
  if (request_listener_) request_listener_(requests_.back());
}

}  // namespace tvremote
