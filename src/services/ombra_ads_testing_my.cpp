/*
 * Writes one log line per call through the engine: one begins with the platform's name, the others
 * report an ad event, where there is one with the placement id handed in. No method here changes
 * the component's state.
 */
#include "services/ombra_ads_testing_my.hpp"

#include "platform/engine.hpp"

namespace tvremote {

void OmbraAdsTestingMy::initializeOmbraAds() {
  engine().log().info(engine().device().platform_name() + " supported by Advertisement");
}

void OmbraAdsTestingMy::OnInitializationComplete() {
  engine().log().info("Init Success");
}

void OmbraAdsTestingMy::OnOmbraAdsAdLoaded(const std::string& placementId) {
  engine().log().info("Load Success: " + placementId);
}

void OmbraAdsTestingMy::OnOmbraAdsShowStart(const std::string& placementId) {
  engine().log().info("OnOmbraAdsShowStart: " + placementId);
}

void OmbraAdsTestingMy::OnOmbraAdsShowClick(const std::string& placementId) {
  engine().log().info("OnOmbraAdsShowClick: " + placementId);
}

}  // namespace tvremote
