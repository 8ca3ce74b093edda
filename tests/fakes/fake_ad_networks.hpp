#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "runtime/engine/ad_networks.hpp"
#include "runtime/sim/sim_ad.hpp"
#include "runtime/sim/sim_host.hpp"

namespace tvremote {

// Scripted stand-ins for the three ad SDKs, for tests. Every call the app makes is written to
// one list, in order ("admob interstitial#1 load"); nothing happens by itself: a test finishes
// loads and fires events when it wants. Events go through the host's posted queue, so they
// arrive in the next frame with the real SDKs' guarantees: dropped once their ad object, its
// registered scene object or the subscriber is gone.

enum class FakeFill { Filled, NoFill };

class FakeAdBase;

// The calls of all three networks and the fake ad objects alive now.
class FakeAdLedger {
 public:
  explicit FakeAdLedger(SimHost& host) : host_(host) {}

  SimHost& host() { return host_; }
  void note(std::string call) { calls_.push_back(std::move(call)); }
  const std::vector<std::string>& calls() const { return calls_; }
  // "admob interstitial#1", "admob interstitial#2", …
  std::string next_name(const std::string& kind) {
    return kind + "#" + std::to_string(++made_[kind]);
  }

  void add(FakeAdBase* ad) { live_.push_back(ad); }
  void remove(FakeAdBase* ad) { std::erase(live_, ad); }
  // The newest live ad object of type T; throws when there is none.
  template <class T>
  T& latest() const {
    for (auto it = live_.rbegin(); it != live_.rend(); ++it) {
      if (auto* found = dynamic_cast<T*>(*it)) return *found;
    }
    throw std::logic_error("no live fake ad object of the kind asked for");
  }
  template <class T>
  std::size_t live_count() const {
    return static_cast<std::size_t>(std::ranges::count_if(
        live_, [](FakeAdBase* ad) { return dynamic_cast<T*>(ad) != nullptr; }));
  }

 private:
  SimHost& host_;
  std::vector<std::string> calls_;
  std::map<std::string, int> made_;
  std::vector<FakeAdBase*> live_;
};

// What every fake ad object shares: its name in the call list, its owner and its liveness.
class FakeAdBase {
 public:
  FakeAdBase(FakeAdLedger& ledger, const std::string& kind, bool needs_owner);
  virtual ~FakeAdBase();
  FakeAdBase(const FakeAdBase&) = delete;
  FakeAdBase& operator=(const FakeAdBase&) = delete;

  const std::string& name() const { return name_; }

 protected:
  void note(const std::string& call);
  void set_owner(SceneObject& object);
  // Posts `event`; it runs in the next frame unless this object (or its owner) is gone.
  void deliver(std::function<void()> event);

 private:
  FakeAdLedger& ledger_;
  std::string name_;
  bool needs_owner_;
  ObjectId owner_ = kNoObject;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A fake of one ad interface. Tests script it:
//   ads.latest<FakeAdmobInterstitial>().finish_load(FakeFill::Filled);
//   ads.latest<FakeAdmobInterstitial>().fire(&AdmobInterstitialEvents::closed);
template <class Interface, class Events>
class FakeAd : public Interface, public FakeAdBase {
 public:
  using FakeAdBase::FakeAdBase;

  bool loaded() const { return loaded_; }

  // The load ends: filled, the ad reports loaded; else its failure event says "No fill".
  void finish_load(FakeFill fill) {
    loaded_ = fill == FakeFill::Filled;
    if (loaded_) {
      fire(&Events::loaded);
    } else if constexpr (requires { &Events::failed_to_load; }) {
      fire(&Events::failed_to_load, AdmobLoadError{"No fill"});
    } else {
      fire(&Events::failed, std::string("No fill"));
    }
  }
  template <class... Args, class... Given>
  void fire(std::function<void(Args...)> Events::*event, Given... given) {
    deliver([this, event, given...] { call_handler(events_.*event, given...); });
  }

  void set_events(Events events) override { events_ = std::move(events); }
  void load() override { note("load"); }

 protected:
  // A show takes the loaded ad; false when there was none.
  bool take_for_show() {
    note("show");
    return std::exchange(loaded_, false);
  }

 private:
  Events events_;
  bool loaded_ = false;
};

class FakeAdmobInterstitial final : public FakeAd<AdmobInterstitial, AdmobInterstitialEvents> {
 public:
  using FakeAd::FakeAd;
  bool is_loaded() const override { return loaded(); }
  void show() override { take_for_show(); }
};

class FakeAdmobRewarded final : public FakeAd<AdmobRewardedAd, AdmobRewardedEvents> {
 public:
  using FakeAd::FakeAd;
  bool is_loaded() const override { return loaded(); }
  void show() override { take_for_show(); }
};

class FakeAdmobBanner final : public FakeAd<AdmobBannerView, AdmobBannerEvents> {
 public:
  using FakeAd::FakeAd;
};

class FakeAdmobAppOpen final : public FakeAd<AdmobAppOpenAd, AdmobAppOpenEvents> {
 public:
  using FakeAd::FakeAd;
  bool is_loaded() const override { return loaded(); }
  void show() override { take_for_show(); }
};

class FakeFbInterstitial final
    : public FakeAd<AudienceNetworkInterstitial, AudienceNetworkInterstitialEvents> {
 public:
  using FakeAd::FakeAd;
  void register_with(SceneObject& object) override { set_owner(object); }
  bool show() override { return take_for_show(); }
};

class FakeFbRewardedVideo final
    : public FakeAd<AudienceNetworkRewardedVideo, AudienceNetworkRewardedVideoEvents> {
 public:
  using FakeAd::FakeAd;
  void register_with(SceneObject& object) override { set_owner(object); }
  bool show() override { return take_for_show(); }
};

class FakeFbBanner final : public FakeAd<AudienceNetworkBannerView, AudienceNetworkBannerEvents> {
 public:
  using FakeAd::FakeAd;
  void register_with(SceneObject& object) override { set_owner(object); }
  bool show(AudienceNetworkAdPosition position) override;
};

class FakeAdmob final : public AdmobSdk {
 public:
  explicit FakeAdmob(FakeAdLedger& ledger) : ledger_(ledger) {}
  void initialize(SceneObject& owner, std::function<void()> on_complete) override;
  std::unique_ptr<AdmobInterstitial> create_interstitial(std::string ad_unit_id) override;
  std::unique_ptr<AdmobRewardedAd> create_rewarded(std::string ad_unit_id) override;
  std::unique_ptr<AdmobBannerView> create_banner(std::string ad_unit_id, AdmobBannerSize size,
                                                 AdmobAdPosition position) override;
  std::unique_ptr<AdmobAppOpenAd> create_app_open(std::string ad_unit_id,
                                                  ScreenOrientation orientation) override;

 private:
  FakeAdLedger& ledger_;
};

class FakeAudienceNetwork final : public AudienceNetworkSdk {
 public:
  explicit FakeAudienceNetwork(FakeAdLedger& ledger) : ledger_(ledger) {}
  void initialize() override { ledger_.note("audience_network initialize"); }
  std::unique_ptr<AudienceNetworkInterstitial> create_interstitial(
      std::string placement_id) override;
  std::unique_ptr<AudienceNetworkRewardedVideo> create_rewarded_video(
      std::string placement_id) override;
  std::unique_ptr<AudienceNetworkBannerView> create_banner(std::string placement_id,
                                                           AudienceNetworkBannerSize size) override;

 private:
  FakeAdLedger& ledger_;
};

// ironSource keeps its ads itself: a test sets what it reports ready and fires its events to
// every live subscriber.
class FakeIronSource final : public IronSourceSdk {
 public:
  explicit FakeIronSource(FakeAdLedger& ledger) : ledger_(ledger) {}

  bool interstitial_ready = false;
  bool rewarded_video_available = false;

  void fire(IronSourceEvent event);
  void fire(IronSourceErrorEvent event, const IronSourceError& error);
  void fire(IronSourcePlacementEvent event, const IronSourcePlacement& placement);
  void fire(IronSourceAvailabilityEvent event, bool available);

  void init(std::string app_key) override { ledger_.note("ironsource init " + app_key); }
  void subscribe(SceneObject& subscriber, IronSourceEvent event,
                 std::function<void()> handler) override;
  void subscribe(SceneObject& subscriber, IronSourceErrorEvent event,
                 std::function<void(const IronSourceError&)> handler) override;
  void subscribe(SceneObject& subscriber, IronSourcePlacementEvent event,
                 std::function<void(const IronSourcePlacement&)> handler) override;
  void subscribe(SceneObject& subscriber, IronSourceAvailabilityEvent event,
                 std::function<void(bool available)> handler) override;
  void load_banner(IronSourceBannerSize size, IronSourceBannerPosition position) override;
  void display_banner() override { ledger_.note("ironsource display_banner"); }
  void hide_banner() override { ledger_.note("ironsource hide_banner"); }
  void load_interstitial() override { ledger_.note("ironsource load_interstitial"); }
  bool is_interstitial_ready() override { return interstitial_ready; }
  void show_interstitial() override { ledger_.note("ironsource show_interstitial"); }
  void load_rewarded_video() override { ledger_.note("ironsource load_rewarded_video"); }
  bool is_rewarded_video_available() override { return rewarded_video_available; }
  void show_rewarded_video() override { ledger_.note("ironsource show_rewarded_video"); }
  void on_application_pause(bool paused) override;

 private:
  template <class Handler>
  using Subscribers = std::vector<std::pair<ObjectId, Handler>>;
  template <class Handler, class... Args>
  void post_to(const Subscribers<Handler>& subscribers, const Args&... args);

  FakeAdLedger& ledger_;
  std::map<IronSourceEvent, Subscribers<std::function<void()>>> plain_;
  std::map<IronSourceErrorEvent, Subscribers<std::function<void(const IronSourceError&)>>> errors_;
  std::map<IronSourcePlacementEvent, Subscribers<std::function<void(const IronSourcePlacement&)>>>
      placements_;
  std::map<IronSourceAvailabilityEvent, Subscribers<std::function<void(bool)>>> availability_;
};

class FakeAdNetworks final : public AdNetworks {
 public:
  explicit FakeAdNetworks(SimHost& host)
      : ledger_(host), admob_(ledger_), audience_network_(ledger_), ironsource_(ledger_) {}

  AdmobSdk& admob() override { return admob_; }
  AudienceNetworkSdk& audience_network() override { return audience_network_; }
  IronSourceSdk& ironsource() override { return ironsource_; }

  FakeIronSource& fake_ironsource() { return ironsource_; }
  // Every call so far, oldest first.
  const std::vector<std::string>& calls() const { return ledger_.calls(); }
  // The calls since the previous take (or the start).
  std::vector<std::string> take_calls() {
    const std::vector<std::string>& all = ledger_.calls();
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(taken_), all.end());
    taken_ = all.size();
    return fresh;
  }
  template <class T>
  T& latest() const {
    return ledger_.latest<T>();
  }
  template <class T>
  std::size_t live_count() const {
    return ledger_.live_count<T>();
  }

 private:
  FakeAdLedger ledger_;
  std::size_t taken_ = 0;
  FakeAdmob admob_;
  FakeAudienceNetwork audience_network_;
  FakeIronSource ironsource_;
};

// The names the call list gives the ironSource events ("BannerAdLoaded", …).
std::string fake_event_name(IronSourceEvent event);
std::string fake_event_name(IronSourceErrorEvent event);
std::string fake_event_name(IronSourcePlacementEvent event);
std::string fake_event_name(IronSourceAvailabilityEvent event);

}  // namespace tvremote
