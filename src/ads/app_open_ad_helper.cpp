#include "ads/app_open_ad_helper.hpp"

#include "platform/engine.hpp"
#include "platform/sdk_services.hpp"
#include "platform/singleton.hpp"

namespace tvremote {

AppOpenAdHelper::~AppOpenAdHelper() {
  release_instance(Instance, this);
}

void AppOpenAdHelper::on_create() {
  claim_instance(Instance, this);
}

void AppOpenAdHelper::LoadAd() {
  loading_ = engine().sdks().admob().create_app_open(adUnitId, ScreenOrientation::Portrait);
  AdmobAppOpenAd* const requested = loading_.get();
  loading_->set_events(AdmobAppOpenEvents{
      .loaded =
          [this] {
            ad_ = std::move(loading_);
            loaded_at_ = engine().time_counting_sleep();
            engine().log().info("App open ad loaded");
          },
      .failed_to_load =
          [this](const AdmobLoadError& error) {
            engine().log().info("App open ad failed to load: " + error.message);
            loading_.reset();
          },
      // The ad counts as showing from the show call on, not from this event.
      .opening = [] {},
      .failed_to_show =
          [this, requested](const AdmobAdError& error) {
            engine().log().info("App open ad failed to show: " + error.message);
            // Only the ad being shown is dropped: a stray failure of another object must not
            // take the kept one.
            if (requested == shown_.get()) FinishShowing();
          },
      .closed =
          [this, requested] {
            if (requested == shown_.get()) FinishShowing();
          },
  });
  loading_->load();
}

void AppOpenAdHelper::FinishShowing() {
  shown_.reset();
  LoadAd();
}

bool AppOpenAdHelper::IsAdAvailable() const {
  return ad_ != nullptr && engine().time_counting_sleep() - loaded_at_ < kAdExpirySeconds;
}

void AppOpenAdHelper::ShowAdIfAvailable() {
  if (!IsAdAvailable() || IsShowingAd()) return;
  shown_ = std::move(ad_);
  shown_->show();
}

}  // namespace tvremote
