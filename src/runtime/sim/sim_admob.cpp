/*
 * Plays the part of the AdMob SDK with ads built on SimAd. The full-screen formats share a
 * template: a load that fills makes the ad ready, `open` spends it and puts up an overlay, and the
 * overlay's close action takes it down and reports `closed`. A banner instead goes on screen by
 * itself when its load fills. Events pass through SimAd::deliver, so a handler runs from a posted
 * task and not inside the call that caused it.
 */
#include "runtime/sim/sim_admob.hpp"

#include <utility>

namespace tvremote {
namespace {

constexpr const char* kNoFill = "No fill";

// What the SDK answers a load that did not fill: its own text for a refused unit id.
AdmobLoadError load_error(SimLoadEnd end) {
  // Asked only about loads that did not fill, so whatever is not EmptyUnit is a plain no fill.
  return AdmobLoadError{end == SimLoadEnd::EmptyUnit ? "Invalid request: the ad unit id is empty"
                                                     : kNoFill};
}
constexpr const char* kNotReady = "The ad is not ready";

// What the three full-screen formats share: one load, one showing, closed by the user.
template <class Interface, class Events>
class SimAdmobFullScreen : public Interface {
 public:
  SimAdmobFullScreen(SimContext& context, SimFormat format, std::string unit)
      : ad_(context, SimNetwork::Admob, format, std::move(unit)) {}

  // Queued events look their handler up when they run, so handlers set in the meantime also get
  // events already under way.
  void set_events(Events events) override { events_ = std::move(events); }

  void load() override {
    // `loaded_` is set before the `loaded` event is queued, so a handler can show the ad right
    // away. A further load that does not fill clears an earlier fill.
    ad_.load([this](bool filled) { loaded_ = filled && !used_; },
             [this] { call_handler(events_.loaded); },
             [this](SimLoadEnd end) { call_handler(events_.failed_to_load, load_error(end)); });
  }

  // `used_` is not reset, so after its one showing an ad stays unready whatever it loads; the next
  // showing needs a new ad object.
  bool is_loaded() const override { return loaded_ && !used_; }

 protected:
  // False when nothing was loaded to show.
  bool open(std::function<void()> earned = {}) {
    if (!is_loaded()) return false;
    used_ = true;
    ad_.show(SimOverlayPosition::Full,
             SimOverlayActions{.close =
                                   [this] {
                                     // Hiding drops a reward that is still counting down, so
                                     // closing early forfeits it.
                                     ad_.hide();
                                     ad_.deliver([this] { call_handler(events_.closed); });
                                   },
                               .click = {}},
             std::move(earned));
    ad_.deliver([this] { call_handler(events_.opening); });
    return true;
  }

  SimAd ad_;
  Events events_;

 private:
  bool loaded_ = false;
  bool used_ = false;
};

class SimAdmobInterstitial final
    : public SimAdmobFullScreen<AdmobInterstitial, AdmobInterstitialEvents> {
 public:
  using SimAdmobFullScreen::SimAdmobFullScreen;
  // The result of `open` is not used: an interstitial that is not ready sends no event, unlike the
  // two formats below.
  void show() override { open(); }
};

class SimAdmobRewarded final : public SimAdmobFullScreen<AdmobRewardedAd, AdmobRewardedEvents> {
 public:
  using SimAdmobFullScreen::SimAdmobFullScreen;
  void show() override {
    // The callback is what makes this a rewarded showing, since SimAd::show draws a reward time
    // and starts a timer only when `earned` is not empty.
    const bool opened = open([this] {
      ad_.deliver([this] { call_handler(events_.earned_reward, AdmobReward{"Reward", 10}); });
    });
    if (!opened)
      ad_.deliver([this] { call_handler(events_.failed_to_show, AdmobAdError{kNotReady}); });
  }
};

class SimAdmobAppOpen final : public SimAdmobFullScreen<AdmobAppOpenAd, AdmobAppOpenEvents> {
 public:
  using SimAdmobFullScreen::SimAdmobFullScreen;
  void show() override {
    // `open` gets no callback, so no reward timer starts.
    if (!open())
      ad_.deliver([this] { call_handler(events_.failed_to_show, AdmobAdError{kNotReady}); });
  }
};

class SimAdmobBanner final : public AdmobBannerView {
 public:
  // Only Top maps to the top of the screen; any other position ends up at the bottom.
  SimAdmobBanner(SimContext& context, std::string unit, AdmobAdPosition position)
      : ad_(context, SimNetwork::Admob, SimFormat::Banner, std::move(unit)),
        position_(position == AdmobAdPosition::Top ? SimOverlayPosition::Top
                                                   : SimOverlayPosition::Bottom) {}

  void set_events(AdmobBannerEvents events) override { events_ = std::move(events); }

  void load() override {
    // A reload that fills replaces the banner on screen, because SimAd::show hides the former
    // overlay first. One that fails leaves the current banner up.
    ad_.start_load([this](SimLoadEnd end) {
      if (end != SimLoadEnd::Filled) {
        ad_.deliver([this, end] { call_handler(events_.failed_to_load, load_error(end)); });
        return;
      }
      // `close` stays empty, so the banner has no close action of its own. A click queues `opened`
      // and `closed` together and leaves the overlay where it is.
      ad_.show(position_, SimOverlayActions{.close = {}, .click = [this] {
                                              ad_.deliver([this] { call_handler(events_.opened); });
                                              ad_.deliver([this] { call_handler(events_.closed); });
                                            }});
      ad_.deliver([this] { call_handler(events_.loaded); });
    });
  }

 private:
  SimAd ad_;
  SimOverlayPosition position_;
  AdmobBannerEvents events_;
};

}  // namespace

void SimAdmob::initialize(SceneObject& owner, std::function<void()> on_complete) {
  // Posted under the owner's id and not called here, so the caller gets control back before its
  // completion runs. An empty callback posts nothing.
  if (on_complete) context_.host.post(std::move(on_complete), owner.id());
}

std::unique_ptr<AdmobInterstitial> SimAdmob::create_interstitial(std::string ad_unit_id) {
  return std::make_unique<SimAdmobInterstitial>(context_, SimFormat::Interstitial,
                                                std::move(ad_unit_id));
}

std::unique_ptr<AdmobRewardedAd> SimAdmob::create_rewarded(std::string ad_unit_id) {
  return std::make_unique<SimAdmobRewarded>(context_, SimFormat::Rewarded, std::move(ad_unit_id));
}

std::unique_ptr<AdmobBannerView> SimAdmob::create_banner(std::string ad_unit_id,
                                                         AdmobBannerSize /*size*/,
                                                         AdmobAdPosition position) {
  // The size has no effect on the simulated banner, as the orientation has none on the app-open ad
  // below.
  return std::make_unique<SimAdmobBanner>(context_, std::move(ad_unit_id), position);
}

std::unique_ptr<AdmobAppOpenAd> SimAdmob::create_app_open(std::string ad_unit_id,
                                                          ScreenOrientation /*orientation*/) {
  return std::make_unique<SimAdmobAppOpen>(context_, SimFormat::AppOpen, std::move(ad_unit_id));
}

}  // namespace tvremote
