/*
 * Records the calls made on three ad networks as text in one shared ledger, and passes scripted
 * events back through the host's queue. An ad object takes a numbered name and enters the ledger's
 * live list when it is built and leaves it in its destructor; latest() and live_count() search
 * that list. Ad events go through deliver() and ironSource events through post_to(); both only
 * queue work, so handlers run after the firing call has returned. The ledger must outlive the ad
 * objects and SDK fakes, which hold plain references to it.
 */
#include "fakes/fake_ad_networks.hpp"

namespace tvremote {
namespace {

std::string position_name(bool top) {
  return top ? "top" : "bottom";
}

}  // namespace

// Numbers count up per kind and are not reused: the third "admob banner" is "admob banner#3",
// however many other ads were made or destroyed before it.
FakeAdBase::FakeAdBase(FakeAdLedger& ledger, const std::string& kind, bool needs_owner)
    : ledger_(ledger), name_(ledger.next_name(kind)), needs_owner_(needs_owner) {
  ledger_.add(this);
}

FakeAdBase::~FakeAdBase() {
  // The ledger holds a raw pointer, so it must go before the object does; latest() would otherwise
  // cast a dangling one.
  ledger_.remove(this);
}

void FakeAdBase::note(const std::string& call) {
  ledger_.note(name_ + " " + call);
}

// Keeps the id rather than the object, and just one of them: registering again replaces the
// earlier owner for events fired from then on.
void FakeAdBase::set_owner(SceneObject& object) {
  note("register " + object.name());
  owner_ = object.id();
}

void FakeAdBase::deliver(std::function<void()> event) {
  // An event fired before register_with() is dropped for good, not held until an owner appears.
  // finish_load() has already set the loaded state by then, so such an ad can be loaded without
  // its event having run. Audience Network ads are created with needs_owner true, AdMob ads with
  // false.
  if (needs_owner_ && owner_ == kNoObject) return;
  ledger_.host().post(
      [alive = std::weak_ptr<int>(alive_), event = std::move(event)] {
        // The event made by FakeAd::fire() captures a raw pointer to the ad. alive_ has no other
        // owner, so it expires with the ad, and an ad destroyed between firing and delivery is not
        // touched.
        if (!alive.expired()) event();
      },
      owner_);
}

bool FakeFbBanner::show(AudienceNetworkAdPosition position) {
  note("show " + position_name(position == AudienceNetworkAdPosition::Top));
  // Leaves the loaded state set, unlike take_for_show(), so one filled load lets a banner be shown
  // again and again.
  return loaded();
}

// The object is built before the note because its constructor draws the number. The first banner,
// made for unit "x" at the top, logs "admob banner#1 create x standard top".
template <class T>
std::unique_ptr<T> make_ad(FakeAdLedger& ledger, const std::string& kind, const std::string& what,
                           bool needs_owner) {
  auto ad = std::make_unique<T>(ledger, kind, needs_owner);
  ledger.note(ad->name() + " create " + what);
  return ad;
}

void FakeAdmob::initialize(SceneObject& owner, std::function<void()> on_complete) {
  ledger_.note("admob initialize");
  // Completion needs no step from the test, unlike a load: it is posted at once under the owner's
  // id. An empty callback posts nothing.
  if (on_complete) ledger_.host().post(std::move(on_complete), owner.id());
}

std::unique_ptr<AdmobInterstitial> FakeAdmob::create_interstitial(std::string ad_unit_id) {
  return make_ad<FakeAdmobInterstitial>(ledger_, "admob interstitial", ad_unit_id, false);
}

std::unique_ptr<AdmobRewardedAd> FakeAdmob::create_rewarded(std::string ad_unit_id) {
  return make_ad<FakeAdmobRewarded>(ledger_, "admob rewarded", ad_unit_id, false);
}

std::unique_ptr<AdmobBannerView> FakeAdmob::create_banner(std::string ad_unit_id,
                                                          AdmobBannerSize /*size*/,
                                                          AdmobAdPosition position) {
  // The size argument is not read; the logged text says "standard" for whatever size is passed.
  return make_ad<FakeAdmobBanner>(
      ledger_, "admob banner",
      ad_unit_id + " standard " + position_name(position == AdmobAdPosition::Top), false);
}

std::unique_ptr<AdmobAppOpenAd> FakeAdmob::create_app_open(std::string ad_unit_id,
                                                           ScreenOrientation orientation) {
  return make_ad<FakeAdmobAppOpen>(
      ledger_, "admob app_open",
      ad_unit_id + (orientation == ScreenOrientation::Portrait ? " portrait" : " landscape"),
      false);
}

std::unique_ptr<AudienceNetworkInterstitial> FakeAudienceNetwork::create_interstitial(
    std::string placement_id) {
  return make_ad<FakeFbInterstitial>(ledger_, "audience_network interstitial", placement_id, true);
}

std::unique_ptr<AudienceNetworkRewardedVideo> FakeAudienceNetwork::create_rewarded_video(
    std::string placement_id) {
  return make_ad<FakeFbRewardedVideo>(ledger_, "audience_network rewarded_video", placement_id,
                                      true);
}

std::unique_ptr<AudienceNetworkBannerView> FakeAudienceNetwork::create_banner(
    std::string placement_id, AudienceNetworkBannerSize /*size*/) {
  return make_ad<FakeFbBanner>(ledger_, "audience_network banner", placement_id + " height50",
                               true);
}

// Posts once per subscriber under that subscriber's own id, so one that is gone loses its own call
// and the others still get theirs. The list is walked at firing time: whoever subscribes
// afterwards does not receive this event, even if it has not been delivered yet.
template <class Handler, class... Args>
void FakeIronSource::post_to(const Subscribers<Handler>& subscribers, const Args&... args) {
  for (const auto& [owner, handler] : subscribers) {
    // Handler and arguments are captured by copy, since the caller's error or placement may be
    // gone when the post runs.
    ledger_.host().post([handler, args...] { call_handler(handler, args...); }, owner);
  }
}

void FakeIronSource::fire(IronSourceEvent event) {
  // Indexing creates an empty list for an event without subscribers, so firing it posts nothing
  // and does not throw.
  post_to(plain_[event]);
}

void FakeIronSource::fire(IronSourceErrorEvent event, const IronSourceError& error) {
  post_to(errors_[event], error);
}

void FakeIronSource::fire(IronSourcePlacementEvent event, const IronSourcePlacement& placement) {
  post_to(placements_[event], placement);
}

void FakeIronSource::fire(IronSourceAvailabilityEvent event, bool available) {
  post_to(availability_[event], available);
}

// Handlers are appended, so an object that subscribes twice to one event is called twice, in
// order. Entries stay in the list for the life of the fake; the owner id given to post() is what
// keeps a gone subscriber from being called.
void FakeIronSource::subscribe(SceneObject& subscriber, IronSourceEvent event,
                               std::function<void()> handler) {
  ledger_.note("ironsource subscribe " + fake_event_name(event));
  plain_[event].emplace_back(subscriber.id(), std::move(handler));
}

void FakeIronSource::subscribe(SceneObject& subscriber, IronSourceErrorEvent event,
                               std::function<void(const IronSourceError&)> handler) {
  ledger_.note("ironsource subscribe " + fake_event_name(event));
  errors_[event].emplace_back(subscriber.id(), std::move(handler));
}

void FakeIronSource::subscribe(SceneObject& subscriber, IronSourcePlacementEvent event,
                               std::function<void(const IronSourcePlacement&)> handler) {
  ledger_.note("ironsource subscribe " + fake_event_name(event));
  placements_[event].emplace_back(subscriber.id(), std::move(handler));
}

void FakeIronSource::subscribe(SceneObject& subscriber, IronSourceAvailabilityEvent event,
                               std::function<void(bool available)> handler) {
  ledger_.note("ironsource subscribe " + fake_event_name(event));
  availability_[event].emplace_back(subscriber.id(), std::move(handler));
}

void FakeIronSource::load_banner(IronSourceBannerSize /*size*/, IronSourceBannerPosition position) {
  ledger_.note("ironsource load_banner standard " +
               position_name(position == IronSourceBannerPosition::Top));
}

void FakeIronSource::on_application_pause(bool paused) {
  ledger_.note(std::string("ironsource on_application_pause ") + (paused ? "true" : "false"));
}

// The last enumerator breaks out to the final return. A newly added event needs its own case, or
// it would be logged as "RewardedVideoAdEnded".
std::string fake_event_name(IronSourceEvent event) {
  switch (event) {
    case IronSourceEvent::BannerAdLoaded:
      return "BannerAdLoaded";
    case IronSourceEvent::BannerAdClicked:
      return "BannerAdClicked";
    case IronSourceEvent::BannerAdScreenPresented:
      return "BannerAdScreenPresented";
    case IronSourceEvent::BannerAdScreenDismissed:
      return "BannerAdScreenDismissed";
    case IronSourceEvent::BannerAdLeftApplication:
      return "BannerAdLeftApplication";
    case IronSourceEvent::InterstitialAdReady:
      return "InterstitialAdReady";
    case IronSourceEvent::InterstitialAdShowSucceeded:
      return "InterstitialAdShowSucceeded";
    case IronSourceEvent::InterstitialAdClicked:
      return "InterstitialAdClicked";
    case IronSourceEvent::InterstitialAdOpened:
      return "InterstitialAdOpened";
    case IronSourceEvent::InterstitialAdClosed:
      return "InterstitialAdClosed";
    case IronSourceEvent::RewardedVideoAdOpened:
      return "RewardedVideoAdOpened";
    case IronSourceEvent::RewardedVideoAdClosed:
      return "RewardedVideoAdClosed";
    case IronSourceEvent::RewardedVideoAdStarted:
      return "RewardedVideoAdStarted";
    case IronSourceEvent::RewardedVideoAdEnded:
      break;
  }
  return "RewardedVideoAdEnded";
}

std::string fake_event_name(IronSourceErrorEvent event) {
  switch (event) {
    case IronSourceErrorEvent::BannerAdLoadFailed:
      return "BannerAdLoadFailed";
    case IronSourceErrorEvent::InterstitialAdLoadFailed:
      return "InterstitialAdLoadFailed";
    case IronSourceErrorEvent::InterstitialAdShowFailed:
      return "InterstitialAdShowFailed";
    case IronSourceErrorEvent::RewardedVideoAdShowFailed:
      break;
  }
  return "RewardedVideoAdShowFailed";
}

std::string fake_event_name(IronSourcePlacementEvent event) {
  return event == IronSourcePlacementEvent::RewardedVideoAdClicked ? "RewardedVideoAdClicked"
                                                                   : "RewardedVideoAdRewarded";
}

// The parameter only selects the overload; this event type has a single name.
std::string fake_event_name(IronSourceAvailabilityEvent /*event*/) {
  return "RewardedVideoAvailabilityChanged";
}

}  // namespace tvremote
