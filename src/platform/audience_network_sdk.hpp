#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/scene_object.hpp"

namespace tvremote {

// The Audience Network SDK as the ad code uses it.
//
// Threads: every operation is main-thread only and returns at once. Every event arrives later
// on the main thread, through the engine's posted queue, never inside the call that caused it.
//
// Delivery: an ad object delivers its events through the scene object it is registered with,
// and only while both live. Events of an object that was never registered, that has been
// destroyed (released or disposed by its owner) or whose scene object has been destroyed
// are dropped, never delivered to freed memory. A handler may destroy its own ad object.
//
// Ownership: ad objects belong to their caller; destroying one disposes of the SDK's ad (a
// shown ad or banner leaves the screen with it). A full-screen ad object is shown at most once.

// Handlers of each kind of ad object; an empty one means nobody listens. A failure carries
// the SDK's error text, e.g. "No fill".

struct AudienceNetworkInterstitialEvents {
  std::function<void()> loaded;
  std::function<void(const std::string& error)> failed;
  // The impression is about to be logged: the ad is on screen.
  std::function<void()> impression;
  std::function<void()> clicked;
  std::function<void()> closed;
};

struct AudienceNetworkRewardedVideoEvents {
  std::function<void()> loaded;
  std::function<void(const std::string& error)> failed;
  std::function<void()> impression;
  std::function<void()> clicked;
  std::function<void()> closed;
};

struct AudienceNetworkBannerEvents {
  std::function<void()> loaded;
  std::function<void(const std::string& error)> failed;
  std::function<void()> clicked;
};

class AudienceNetworkInterstitial {
 public:
  virtual ~AudienceNetworkInterstitial() = default;
  virtual void register_with(SceneObject& object) = 0;
  virtual void set_events(AudienceNetworkInterstitialEvents events) = 0;
  virtual void load() = 0;
  // Covers the screen with the loaded ad; false when there was none to show.
  virtual bool show() = 0;
};

class AudienceNetworkRewardedVideo {
 public:
  virtual ~AudienceNetworkRewardedVideo() = default;
  virtual void register_with(SceneObject& object) = 0;
  virtual void set_events(AudienceNetworkRewardedVideoEvents events) = 0;
  virtual void load() = 0;
  virtual bool show() = 0;
};

// The banner size of height 50.
enum class AudienceNetworkBannerSize { Height50 };
enum class AudienceNetworkAdPosition { Top, Bottom };

class AudienceNetworkBannerView {
 public:
  virtual ~AudienceNetworkBannerView() = default;
  virtual void register_with(SceneObject& object) = 0;
  virtual void set_events(AudienceNetworkBannerEvents events) = 0;
  virtual void load() = 0;
  // Puts the loaded banner on screen at `position`; false when none has loaded.
  virtual bool show(AudienceNetworkAdPosition position) = 0;
};

class AudienceNetworkSdk {
 public:
  virtual ~AudienceNetworkSdk() = default;

  // Nothing waits for it to complete.
  virtual void initialize() = 0;

  virtual std::unique_ptr<AudienceNetworkInterstitial> create_interstitial(
      std::string placement_id) = 0;
  // Without server-side reward data.
  virtual std::unique_ptr<AudienceNetworkRewardedVideo> create_rewarded_video(
      std::string placement_id) = 0;
  virtual std::unique_ptr<AudienceNetworkBannerView> create_banner(
      std::string placement_id, AudienceNetworkBannerSize size) = 0;
};

}  // namespace tvremote
