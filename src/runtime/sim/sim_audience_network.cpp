/*
 * Builds the interstitials, rewarded videos and banners of the simulated Audience Network, each an
 * object that owns one SimAd. A load goes to that SimAd, whose callbacks record in loaded_ whether
 * it filled and call the app's handler for loaded or failed. A show is refused until a load has
 * filled; it then puts up an overlay whose actions turn the user's click or close into further
 * events. Delivery needs an owner, so a new ad is registered with a scene object first.
 */
#include "runtime/sim/sim_audience_network.hpp"

#include <utility>

namespace tvremote {
namespace {

constexpr const char* kNoFill = "No fill";

// What the SDK answers a load that did not fill: its own text for a refused placement id.
std::string load_error(SimLoadEnd end) {
  // Meant for failed loads: any end but EmptyUnit, even Filled, would read "No fill".
  return end == SimLoadEnd::EmptyUnit ? "Invalid placement id: the placement id is empty" : kNoFill;
}

// Interstitials and rewarded videos: the same five events, shown at most once.
template <class Interface, class Events>
class SimFullScreen final : public Interface {
 public:
  SimFullScreen(SimContext& context, SimFormat format, std::string placement)
      : ad_(context, SimNetwork::AudienceNetwork, format, std::move(placement),
            SimAd::Delivery::OwnerNeeded) {}

  void register_with(SceneObject& object) override { ad_.set_owner(object.id()); }
  // Events look up their handler in events_ when they run, so handlers replaced during a load
  // receive its result.
  void set_events(Events events) override { events_ = std::move(events); }

  void load() override {
    // A used ad never becomes loaded again: after a show, a filled load gives true && !true, which
    // is false.
    ad_.load([this](bool filled) { loaded_ = filled && !used_; },
             [this] { call_handler(events_.loaded); },
             [this](SimLoadEnd end) { call_handler(events_.failed, load_error(end)); });
  }

  bool show() override {
    if (!loaded_ || used_) return false;
    // loaded_ stays true after a show, so this flag alone refuses the second one.
    used_ = true;
    // The actions capture this, so the overlay must be off the board before this object goes away.
    SimOverlayActions actions{
        .close =
            [this] {
              ad_.hide();
              ad_.deliver([this] { call_handler(events_.closed); });
            },
        .click = [this] { ad_.deliver([this] { call_handler(events_.clicked); }); }};
    // No reward timer, rewarded or not: this network's video has only a close, and the app pays
    // on that.
    ad_.show(SimOverlayPosition::Full, std::move(actions));
    ad_.deliver([this] { call_handler(events_.impression); });
    return true;
  }

 private:
  SimAd ad_;
  Events events_;
  bool loaded_ = false;
  bool used_ = false;
};

class SimBanner final : public AudienceNetworkBannerView {
 public:
  SimBanner(SimContext& context, std::string placement)
      : ad_(context, SimNetwork::AudienceNetwork, SimFormat::Banner, std::move(placement),
            SimAd::Delivery::OwnerNeeded) {}

  void register_with(SceneObject& object) override { ad_.set_owner(object.id()); }
  void set_events(AudienceNetworkBannerEvents events) override { events_ = std::move(events); }

  void load() override {
    // loaded_ follows the latest load: a fill followed by a no fill makes show refuse. Unlike a
    // full-screen ad, a banner may be shown repeatedly.
    ad_.load([this](bool filled) { loaded_ = filled; }, [this] { call_handler(events_.loaded); },
             [this](SimLoadEnd end) { call_handler(events_.failed, load_error(end)); });
  }

  bool show(AudienceNetworkAdPosition position) override {
    if (!loaded_) return false;
    // The empty close action is what keeps the user from closing a banner.
    ad_.show(position == AudienceNetworkAdPosition::Top ? SimOverlayPosition::Top
                                                        : SimOverlayPosition::Bottom,
             SimOverlayActions{.close = {}, .click = [this] {
                                 ad_.deliver([this] { call_handler(events_.clicked); });
                               }});
    return true;
  }

 private:
  SimAd ad_;
  AudienceNetworkBannerEvents events_;
  bool loaded_ = false;
};

}  // namespace

std::unique_ptr<AudienceNetworkInterstitial> SimAudienceNetwork::create_interstitial(
    std::string placement_id) {
  return std::make_unique<
      SimFullScreen<AudienceNetworkInterstitial, AudienceNetworkInterstitialEvents>>(
      context_, SimFormat::Interstitial, std::move(placement_id));
}

std::unique_ptr<AudienceNetworkRewardedVideo> SimAudienceNetwork::create_rewarded_video(
    std::string placement_id) {
  return std::make_unique<
      SimFullScreen<AudienceNetworkRewardedVideo, AudienceNetworkRewardedVideoEvents>>(
      context_, SimFormat::Rewarded, std::move(placement_id));
}

// The size is ignored, as an overlay has a position but no dimensions.
std::unique_ptr<AudienceNetworkBannerView> SimAudienceNetwork::create_banner(
    std::string placement_id, AudienceNetworkBannerSize /*size*/) {
  return std::make_unique<SimBanner>(context_, std::move(placement_id));
}

}  // namespace tvremote
