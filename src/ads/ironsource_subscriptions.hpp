/*
 * Ties ironSource callbacks to an object's methods through small lambdas. The event's enum type
 * decides what a handler is given: nothing for IronSourceEvent, an error, a placement or a bool
 * for the others. Because this is a template, the handler class needs no shared base or virtual
 * methods, and a handler it lacks is a compile error where the template is used.
 */
#pragma once

#include "platform/ironsource_sdk.hpp"
#include "platform/scene_object.hpp"

namespace tvremote {

// Subscribes `handlers` to every ironSource event, each to its handler of the event's name; the
// subscriptions go with `owner`. The ad manager and the stand-alone ironSource component listen
// to the same events with handlers of the same names.
template <class Handlers>
void subscribe_to_every_ironsource_event(IronSourceSdk& is, SceneObject& owner,
                                         Handlers& handlers) {
  // The lambdas copy this pointer, not the object. The handlers must therefore stay at this
  // address until the subscriptions end with `owner`; if `owner` lived longer, a late event would
  // call through a dangling pointer.
  Handlers* const h = &handlers;
  // These are ordinary member calls made from this function, so a class with private handlers,
  // such as GoogleAdmobAdMy, has to befriend the template.
  is.subscribe(owner, IronSourceEvent::BannerAdLoaded, [h] { h->BannerAdLoadedEvent(); });
  is.subscribe(owner, IronSourceErrorEvent::BannerAdLoadFailed,
               [h](const IronSourceError& error) { h->BannerAdLoadFailedEvent(error); });
  is.subscribe(owner, IronSourceEvent::BannerAdClicked, [h] { h->BannerAdClickedEvent(); });
  is.subscribe(owner, IronSourceEvent::BannerAdScreenPresented,
               [h] { h->BannerAdScreenPresentedEvent(); });
  is.subscribe(owner, IronSourceEvent::BannerAdScreenDismissed,
               [h] { h->BannerAdScreenDismissedEvent(); });
  is.subscribe(owner, IronSourceEvent::BannerAdLeftApplication,
               [h] { h->BannerAdLeftApplicationEvent(); });
  is.subscribe(owner, IronSourceEvent::InterstitialAdReady, [h] { h->InterstitialAdReadyEvent(); });
  is.subscribe(owner, IronSourceErrorEvent::InterstitialAdLoadFailed,
               [h](const IronSourceError& error) { h->InterstitialAdLoadFailedEvent(error); });
  is.subscribe(owner, IronSourceEvent::InterstitialAdShowSucceeded,
               [h] { h->InterstitialAdShowSucceededEvent(); });
  is.subscribe(owner, IronSourceErrorEvent::InterstitialAdShowFailed,
               [h](const IronSourceError& error) { h->InterstitialAdShowFailedEvent(error); });
  is.subscribe(owner, IronSourceEvent::InterstitialAdClicked,
               [h] { h->InterstitialAdClickedEvent(); });
  is.subscribe(owner, IronSourceEvent::InterstitialAdOpened,
               [h] { h->InterstitialAdOpenedEvent(); });
  is.subscribe(owner, IronSourceEvent::InterstitialAdClosed,
               [h] { h->InterstitialAdClosedEvent(); });
  is.subscribe(owner, IronSourceEvent::RewardedVideoAdOpened,
               [h] { h->RewardedVideoAdOpenedEvent(); });
  is.subscribe(
      owner, IronSourcePlacementEvent::RewardedVideoAdClicked,
      [h](const IronSourcePlacement& placement) { h->RewardedVideoAdClickedEvent(placement); });
  is.subscribe(owner, IronSourceEvent::RewardedVideoAdClosed,
               [h] { h->RewardedVideoAdClosedEvent(); });
  // Unlike banners and interstitials, rewarded videos have no loaded or load-failed event here.
  // The handler is called with true and with false, so it must cope with availability being lost
  // as well as gained.
  is.subscribe(owner, IronSourceAvailabilityEvent::RewardedVideoAvailabilityChanged,
               [h](bool available) { h->RewardedVideoAvailabilityChangedEvent(available); });
  is.subscribe(owner, IronSourceEvent::RewardedVideoAdStarted,
               [h] { h->RewardedVideoAdStartedEvent(); });
  is.subscribe(owner, IronSourceEvent::RewardedVideoAdEnded,
               [h] { h->RewardedVideoAdEndedEvent(); });
  // The reward and the close are separate events, so a handler that needs both must remember the
  // first itself.
  is.subscribe(
      owner, IronSourcePlacementEvent::RewardedVideoAdRewarded,
      [h](const IronSourcePlacement& placement) { h->RewardedVideoAdRewardedEvent(placement); });
  is.subscribe(owner, IronSourceErrorEvent::RewardedVideoAdShowFailed,
               [h](const IronSourceError& error) { h->RewardedVideoAdShowFailedEvent(error); });
}

}  // namespace tvremote
