#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ironsource_sdk.hpp"
#include "runtime/sim/sim_ad.hpp"

namespace tvremote {

// The app's own ironSource, which keeps one interstitial, one rewarded video and one banner.
// Loads end after the configured latency: an interstitial reports ready or load failed, a
// rewarded video reports its availability (true or false), a banner loads and is displayed at
// once or reports load failed. Loads before init fail. A shown ad is an overlay: opened (and
// show succeeded, or started for a video) at once; a video then ends and is rewarded after the
// configured time; closed when the user closes it. The placement of every video is
// "DefaultRewardedVideo" with the reward 1 "Virtual Item".
class SimIronSource final : public IronSourceSdk {
 public:
  explicit SimIronSource(SimContext& context);

  void init(std::string app_key) override;

  void subscribe(SceneObject& subscriber, IronSourceEvent event,
                 std::function<void()> handler) override;
  void subscribe(SceneObject& subscriber, IronSourceErrorEvent event,
                 std::function<void(const IronSourceError&)> handler) override;
  void subscribe(SceneObject& subscriber, IronSourcePlacementEvent event,
                 std::function<void(const IronSourcePlacement&)> handler) override;
  void subscribe(SceneObject& subscriber, IronSourceAvailabilityEvent event,
                 std::function<void(bool available)> handler) override;

  void load_banner(IronSourceBannerSize size, IronSourceBannerPosition position) override;
  void display_banner() override;
  void hide_banner() override;

  void load_interstitial() override;
  bool is_interstitial_ready() override { return interstitial_ready_; }
  void show_interstitial() override;

  void load_rewarded_video() override;
  bool is_rewarded_video_available() override { return video_available_; }
  void show_rewarded_video() override;

  // Nothing of the simulation runs in the background, so there is nothing to pause.
  void on_application_pause(bool /*paused*/) override {}

 private:
  template <class Handler>
  using Subscribers = std::vector<std::pair<ObjectId, Handler>>;
  template <class Event, class Handler>
  using Table = std::map<Event, Subscribers<Handler>>;

  void fire(IronSourceEvent event);
  void fire(IronSourceErrorEvent event, const IronSourceError& error);
  void fire(IronSourcePlacementEvent event);
  void fire(IronSourceAvailabilityEvent event, bool available);
  template <class Handler, class... Args>
  void post_to(const Subscribers<Handler>& subscribers, const Args&... args);
  void display_loaded_banner();

  SimContext& context_;
  bool initialised_ = false;
  Table<IronSourceEvent, std::function<void()>> plain_;
  Table<IronSourceErrorEvent, std::function<void(const IronSourceError&)>> errors_;
  Table<IronSourcePlacementEvent, std::function<void(const IronSourcePlacement&)>> placements_;
  Table<IronSourceAvailabilityEvent, std::function<void(bool)>> availability_;

  SimAd interstitial_;
  bool interstitial_ready_ = false;
  SimAd video_;
  bool video_available_ = false;
  SimAd banner_;
  bool banner_loaded_ = false;
  SimOverlayPosition banner_position_ = SimOverlayPosition::Bottom;
};

}  // namespace tvremote
