#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/scene_object.hpp"

namespace tvremote {

// The AdMob SDK (Google Mobile Ads, Google Ad Manager units included) as the ad code uses it.
//
// Threads: every operation is main-thread only and returns at once; nothing waits for the
// network. Every event arrives later on the main thread, through the engine's posted queue,
// never inside the call that caused it.
//
// Ownership: ad objects belong to their caller, and destroying one releases the SDK's ad (a
// shown ad or banner leaves the screen with it). An event of an ad object that has been
// destroyed by the time it would arrive (released by its owner, or gone with it) is dropped,
// never delivered; so handlers may capture the object's owner without further care. An owner
// that wants a late event of an ad object it has replaced keeps that object alive.
// A handler may destroy its own ad object.
//
// Each full-screen ad object is shown at most once: after show() it reports not loaded, and a
// new ad needs a new object.

// Why a load failed, e.g. "No fill".
struct AdmobLoadError {
  std::string message;
};

// Why a loaded full-screen ad could not be shown.
struct AdmobAdError {
  std::string message;
};

// What a rewarded ad reports as earned; its amount may be fractional.
struct AdmobReward {
  std::string type;
  double amount = 0;
};

// Handlers of each kind of ad object. An empty one means nobody listens to that event.

struct AdmobInterstitialEvents {
  std::function<void()> loaded;
  std::function<void(const AdmobLoadError&)> failed_to_load;
  std::function<void()> opening;
  std::function<void()> closed;
};

struct AdmobRewardedEvents {
  std::function<void()> loaded;
  std::function<void(const AdmobLoadError&)> failed_to_load;
  std::function<void()> opening;
  std::function<void(const AdmobAdError&)> failed_to_show;
  // While the ad is open, once it has played long enough.
  std::function<void(const AdmobReward&)> earned_reward;
  std::function<void()> closed;
};

// A banner opens its advertiser's page when tapped (opened) and closes it again (closed).
struct AdmobBannerEvents {
  std::function<void()> loaded;
  std::function<void(const AdmobLoadError&)> failed_to_load;
  std::function<void()> opened;
  std::function<void()> closed;
};

struct AdmobAppOpenEvents {
  std::function<void()> loaded;
  std::function<void(const AdmobLoadError&)> failed_to_load;
  std::function<void()> opening;
  std::function<void(const AdmobAdError&)> failed_to_show;
  // The user dismissed the shown ad.
  std::function<void()> closed;
};

// Every load is a plain ad request: no keywords, extras or targeting.

class AdmobInterstitial {
 public:
  virtual ~AdmobInterstitial() = default;
  // Replaces the handlers; events from now on go to the new ones.
  virtual void set_events(AdmobInterstitialEvents events) = 0;
  virtual void load() = 0;
  virtual bool is_loaded() const = 0;
  // Covers the screen with the loaded ad; does nothing when none is loaded.
  virtual void show() = 0;
};

class AdmobRewardedAd {
 public:
  virtual ~AdmobRewardedAd() = default;
  virtual void set_events(AdmobRewardedEvents events) = 0;
  virtual void load() = 0;
  virtual bool is_loaded() const = 0;
  // Covers the screen with the loaded ad; without one, failed_to_show follows.
  virtual void show() = 0;
};

// 320 by 50.
enum class AdmobBannerSize { Standard };
enum class AdmobAdPosition { Top, Bottom };

class AdmobBannerView {
 public:
  virtual ~AdmobBannerView() = default;
  virtual void set_events(AdmobBannerEvents events) = 0;
  // Once loaded, the banner appears at the position it was created with, without a show call.
  virtual void load() = 0;
};

enum class ScreenOrientation { Portrait, Landscape };

class AdmobAppOpenAd {
 public:
  virtual ~AdmobAppOpenAd() = default;
  virtual void set_events(AdmobAppOpenEvents events) = 0;
  virtual void load() = 0;
  virtual bool is_loaded() const = 0;
  // Covers the screen with the loaded ad; without one, failed_to_show follows.
  virtual void show() = 0;
};

class AdmobSdk {
 public:
  virtual ~AdmobSdk() = default;

  // Starts the SDK. `on_complete` runs once it is ready, unless `owner` has been destroyed by
  // then. Nothing else waits for it: ad objects may be created and loaded at once.
  virtual void initialize(SceneObject& owner, std::function<void()> on_complete) = 0;

  virtual std::unique_ptr<AdmobInterstitial> create_interstitial(std::string ad_unit_id) = 0;
  virtual std::unique_ptr<AdmobRewardedAd> create_rewarded(std::string ad_unit_id) = 0;
  virtual std::unique_ptr<AdmobBannerView> create_banner(std::string ad_unit_id,
                                                         AdmobBannerSize size,
                                                         AdmobAdPosition position) = 0;
  virtual std::unique_ptr<AdmobAppOpenAd> create_app_open(std::string ad_unit_id,
                                                          ScreenOrientation orientation) = 0;
};

}  // namespace tvremote
