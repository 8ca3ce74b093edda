#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/scene_object.hpp"

namespace tvremote {

// The ironSource SDK as the ad code uses it. The SDK keeps its ads itself (one interstitial, one
// rewarded video, one banner); the app loads, asks and shows through the SDK and hears of them
// through the events it subscribed to.
//
// Threads: every operation is main-thread only and returns at once. Every event arrives later
// on the main thread, through the engine's posted queue, never inside the call that caused it.
//
// Delivery: a subscription lasts as long as its subscriber, the scene object named when
// subscribing; events for a subscriber that has been destroyed are dropped, never delivered to
// freed memory. Every subscriber of an event hears it, in the order they subscribed.

// An error, by its text form ("No fill", …).
struct IronSourceError {
  std::string text;
};

// The placement a rewarded video played for, and the reward it names.
struct IronSourcePlacement {
  std::string name;
  std::string reward_name;
  std::int32_t reward_amount = 0;

  // "DefaultRewardedVideo: 1 Virtual Item"
  std::string text() const {
    return name + ": " + std::to_string(reward_amount) + " " + reward_name;
  }
};

// The events, grouped by what they carry.
enum class IronSourceEvent {
  BannerAdLoaded,
  BannerAdClicked,
  BannerAdScreenPresented,
  BannerAdScreenDismissed,
  BannerAdLeftApplication,
  InterstitialAdReady,
  InterstitialAdShowSucceeded,
  InterstitialAdClicked,
  InterstitialAdOpened,
  InterstitialAdClosed,
  RewardedVideoAdOpened,
  RewardedVideoAdClosed,
  RewardedVideoAdStarted,
  RewardedVideoAdEnded,
};
enum class IronSourceErrorEvent {
  BannerAdLoadFailed,
  InterstitialAdLoadFailed,
  InterstitialAdShowFailed,
  RewardedVideoAdShowFailed,
};
enum class IronSourcePlacementEvent { RewardedVideoAdClicked, RewardedVideoAdRewarded };
enum class IronSourceAvailabilityEvent { RewardedVideoAvailabilityChanged };

// The SDK's standard banner size.
enum class IronSourceBannerSize { Banner };
enum class IronSourceBannerPosition { Top, Bottom };

class IronSourceSdk {
 public:
  virtual ~IronSourceSdk() = default;

  // Nothing waits for it to complete; loads before it fail.
  virtual void init(std::string app_key) = 0;

  virtual void subscribe(SceneObject& subscriber, IronSourceEvent event,
                         std::function<void()> handler) = 0;
  virtual void subscribe(SceneObject& subscriber, IronSourceErrorEvent event,
                         std::function<void(const IronSourceError&)> handler) = 0;
  virtual void subscribe(SceneObject& subscriber, IronSourcePlacementEvent event,
                         std::function<void(const IronSourcePlacement&)> handler) = 0;
  virtual void subscribe(SceneObject& subscriber, IronSourceAvailabilityEvent event,
                         std::function<void(bool available)> handler) = 0;

  // The banner is displayed by the SDK as soon as it has loaded.
  virtual void load_banner(IronSourceBannerSize size, IronSourceBannerPosition position) = 0;
  virtual void display_banner() = 0;
  virtual void hide_banner() = 0;

  virtual void load_interstitial() = 0;
  virtual bool is_interstitial_ready() = 0;
  // Without a ready interstitial, InterstitialAdShowFailed follows.
  virtual void show_interstitial() = 0;

  virtual void load_rewarded_video() = 0;
  virtual bool is_rewarded_video_available() = 0;
  // Without an available video, RewardedVideoAdShowFailed follows.
  virtual void show_rewarded_video() = 0;

  // The app went to the background (true) or came back (false).
  virtual void on_application_pause(bool paused) = 0;
};

}  // namespace tvremote
