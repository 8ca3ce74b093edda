/*
 * Simulates ironSource as one shared object with a single interstitial, rewarded video and banner,
 * reporting to subscribers instead of to handlers on each ad. Subscribing files a handler under
 * its event; fire looks that event up and posts a call for each handler to the host, so no handler
 * runs inside the call that caused it. A load must follow init, and when it ends it sets the
 * format's flag and fires the result. The full-screen shows use up that flag, put up an overlay
 * and fire the opening events, and the overlay's actions fire the rest.
 */
#include "runtime/sim/sim_ironsource.hpp"

namespace tvremote {
namespace {

const IronSourceError kNoFill{"No fill"};
const IronSourceError kNoAdsToShow{"No ads to show"};
const IronSourceError kNotInitialised{"ironSource is not initialised; call init first"};
// Sent with every placement event; its name is also the unit of the rewarded video's SimAd, so the
// two agree.
const IronSourcePlacement kPlacement{"DefaultRewardedVideo", "Virtual Item", 1};

}  // namespace

SimIronSource::SimIronSource(SimContext& context)
    : context_(context),
      interstitial_(context, SimNetwork::IronSource, SimFormat::Interstitial,
                    "DefaultInterstitial"),
      video_(context, SimNetwork::IronSource, SimFormat::Rewarded, kPlacement.name),
      banner_(context, SimNetwork::IronSource, SimFormat::Banner, "DefaultBanner") {}

void SimIronSource::init(std::string /*app_key*/) {
  // Any key is accepted, and nothing clears the flag again.
  initialised_ = true;
}

void SimIronSource::subscribe(SceneObject& subscriber, IronSourceEvent event,
                              std::function<void()> handler) {
  // Handlers are called in the order they subscribed, and one subscribed twice is called twice.
  // Entries stay after their subscriber is destroyed; the stored id lets the host skip those
  // calls.
  plain_[event].emplace_back(subscriber.id(), std::move(handler));
}

void SimIronSource::subscribe(SceneObject& subscriber, IronSourceErrorEvent event,
                              std::function<void(const IronSourceError&)> handler) {
  errors_[event].emplace_back(subscriber.id(), std::move(handler));
}

void SimIronSource::subscribe(SceneObject& subscriber, IronSourcePlacementEvent event,
                              std::function<void(const IronSourcePlacement&)> handler) {
  placements_[event].emplace_back(subscriber.id(), std::move(handler));
}

void SimIronSource::subscribe(SceneObject& subscriber, IronSourceAvailabilityEvent event,
                              std::function<void(bool available)> handler) {
  availability_[event].emplace_back(subscriber.id(), std::move(handler));
}

template <class Handler, class... Args>
void SimIronSource::post_to(const Subscribers<Handler>& subscribers, const Args&... args) {
  for (const auto& subscriber : subscribers) {
    const Handler& handler = subscriber.second;
    // Calling an empty std::function would throw when the task runs.
    if (!handler) continue;
    // The handler and arguments are copied into the task because it runs in the next frame, when
    // the caller's arguments may be gone and a new subscription may have moved the vector's
    // elements.
    context_.host.post([handler, args...] { handler(args...); }, subscriber.first);
  }
}

void SimIronSource::fire(IronSourceEvent event) {
  post_to(plain_[event]);
}

void SimIronSource::fire(IronSourceErrorEvent event, const IronSourceError& error) {
  post_to(errors_[event], error);
}

void SimIronSource::fire(IronSourcePlacementEvent event) {
  post_to(placements_[event], kPlacement);
}

void SimIronSource::fire(IronSourceAvailabilityEvent event, bool available) {
  post_to(availability_[event], available);
}

void SimIronSource::load_banner(IronSourceBannerSize /*size*/, IronSourceBannerPosition position) {
  if (!initialised_) {
    fire(IronSourceErrorEvent::BannerAdLoadFailed, kNotInitialised);
    return;
  }
  // Stored now because the banner is displayed only when the load ends, and display_banner uses it
  // again later.
  banner_position_ = position == IronSourceBannerPosition::Top ? SimOverlayPosition::Top
                                                               : SimOverlayPosition::Bottom;
  banner_.start_load([this](SimLoadEnd end) {
    const bool filled = end == SimLoadEnd::Filled;
    if (!filled) {
      fire(IronSourceErrorEvent::BannerAdLoadFailed, kNoFill);
      return;
    }
    // Nothing resets this flag: a hidden banner can be displayed again without a load, and a later
    // no fill does not withdraw it.
    banner_loaded_ = true;
    display_loaded_banner();
    fire(IronSourceEvent::BannerAdLoaded);
  });
}

void SimIronSource::display_banner() {
  // The shown check keeps a second call from displaying a banner that is already up. Before a load
  // has filled, the call does nothing and reports nothing.
  if (banner_loaded_ && !banner_.shown()) display_loaded_banner();
}

void SimIronSource::hide_banner() {
  banner_.hide();
}

void SimIronSource::display_loaded_banner() {
  // One click fires all three events in this order, since the advertiser's page opens and closes
  // at once.
  banner_.show(banner_position_, SimOverlayActions{.close = {}, .click = [this] {
                                                     fire(IronSourceEvent::BannerAdClicked);
                                                     fire(IronSourceEvent::BannerAdScreenPresented);
                                                     fire(IronSourceEvent::BannerAdScreenDismissed);
                                                   }});
}

void SimIronSource::load_interstitial() {
  if (!initialised_) {
    fire(IronSourceErrorEvent::InterstitialAdLoadFailed, kNotInitialised);
    return;
  }
  interstitial_.start_load([this](SimLoadEnd end) {
    const bool filled = end == SimLoadEnd::Filled;
    if (!filled) {
      // interstitial_ready_ is left as it was, whereas a rewarded video's no fill clears its flag.
      fire(IronSourceErrorEvent::InterstitialAdLoadFailed, kNoFill);
      return;
    }
    interstitial_ready_ = true;
    fire(IronSourceEvent::InterstitialAdReady);
  });
}

void SimIronSource::show_interstitial() {
  // No check of init is needed, as the flag is set only by a load that passed that check.
  if (!interstitial_ready_) {
    fire(IronSourceErrorEvent::InterstitialAdShowFailed, kNoAdsToShow);
    return;
  }
  // One filled load pays for one show: a second show without a new load ends in "No ads to show".
  interstitial_ready_ = false;
  interstitial_.show(
      SimOverlayPosition::Full,
      SimOverlayActions{.close =
                            [this] {
                              interstitial_.hide();
                              fire(IronSourceEvent::InterstitialAdClosed);
                            },
                        .click = [this] { fire(IronSourceEvent::InterstitialAdClicked); }});
  fire(IronSourceEvent::InterstitialAdOpened);
  fire(IronSourceEvent::InterstitialAdShowSucceeded);
}

void SimIronSource::load_rewarded_video() {
  if (!initialised_) {
    // Video loads have no failure event here, so a load before init reports false availability,
    // without waiting for any latency.
    fire(IronSourceAvailabilityEvent::RewardedVideoAvailabilityChanged, false);
    return;
  }
  video_.start_load([this](SimLoadEnd end) {
    const bool filled = end == SimLoadEnd::Filled;
    // Assigned on either result, so the flag matches the availability reported next.
    video_available_ = filled;
    fire(IronSourceAvailabilityEvent::RewardedVideoAvailabilityChanged, filled);
  });
}

void SimIronSource::show_rewarded_video() {
  if (!video_available_) {
    fire(IronSourceErrorEvent::RewardedVideoAdShowFailed, kNoAdsToShow);
    return;
  }
  video_available_ = false;
  video_.show(SimOverlayPosition::Full,
              SimOverlayActions{
                  .close =
                      [this] {
                        video_.hide();
                        fire(IronSourceEvent::RewardedVideoAdClosed);
                      },
                  .click = [this] { fire(IronSourcePlacementEvent::RewardedVideoAdClicked); }},
              [this] {
                // The reward comes from this timed callback and not from the close action, which
                // fires only the closed event.
                fire(IronSourceEvent::RewardedVideoAdEnded);
                fire(IronSourcePlacementEvent::RewardedVideoAdRewarded);
              });
  fire(IronSourceEvent::RewardedVideoAdOpened);
  fire(IronSourceEvent::RewardedVideoAdStarted);
  // The show used up the video, so subscribers learn that another load is needed; this is posted
  // after opened and started.
  fire(IronSourceAvailabilityEvent::RewardedVideoAvailabilityChanged, false);
}

}  // namespace tvremote
