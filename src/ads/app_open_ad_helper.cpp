#include "ads/app_open_ad_helper.hpp"

#include "platform/engine.hpp"
#include "platform/singleton.hpp"

namespace tvremote {

AppOpenAdHelper::~AppOpenAdHelper() {
  release_instance(Instance, this);
}

void AppOpenAdHelper::on_create() {
  claim_instance(Instance, this);
}

void AppOpenAdHelper::LoadAd() {
  loading_ = engine().admob().create_app_open(adUnitId, ScreenOrientation::Portrait);
  loading_->set_events(AdmobAppOpenEvents{
      .loaded =
          [this] {
            ad_ = std::move(loading_);
            loaded_at_ = engine().time();
            engine().log().info("App open ad loaded");
          },
      .failed_to_load =
          [this](const AdmobLoadError& error) {
            engine().log().info("App open ad failed to load: " + error.message);
            loading_.reset();
          },
      .opening = [this] { showing_ = true; },
      .failed_to_show =
          [this](const AdmobAdError& error) {
            engine().log().info("App open ad failed to show: " + error.message);
            ad_.reset();
            LoadAd();
          },
      .closed =
          [this] {
            showing_ = false;
            ad_.reset();
            LoadAd();
          },
  });
  loading_->load();
}

bool AppOpenAdHelper::IsAdAvailable() const {
  return ad_ != nullptr && engine().time() - loaded_at_ < kAdExpirySeconds;
}

void AppOpenAdHelper::ShowAdIfAvailable() {
  if (!IsAdAvailable() || showing_) return;
  ad_->show();
}

}  // namespace tvremote
