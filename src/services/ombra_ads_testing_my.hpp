#pragma once

#include <string>
#include <utility>

#include "platform/component.hpp"

namespace tvremote {

// The Ombra ad network's configuration and a few operations that only write log lines or flip
// a flag: it never talks to the network. Main thread only; it lives with its scene.
class OmbraAdsTestingMy : public Component {
 public:
  explicit OmbraAdsTestingMy(std::string game_id) : ombraAdsGameId(std::move(game_id)) {}

  // Logs the platform's name followed by " supported by Advertisement"; initialises nothing.
  void initializeOmbraAds();
  void showOmbraBannerAd() { showBanner = !showBanner; }
  void OnInitializationComplete();
  void OnOmbraAdsAdLoaded(const std::string& placementId);
  void OnOmbraAdsShowStart(const std::string& placementId);
  void OnOmbraAdsShowClick(const std::string& placementId);

  std::string ombraAdsGameId;
  std::string ombraInterstialAdId = "Interstitial_Android";
  std::string ombraRewardedAdId = "Rewarded_Android";
  std::string ombraBannerAdId = "Banner_Android";
  bool ombraAdsTestMode = true;
  // Flipped by showOmbraBannerAd; read by nothing.
  bool showBanner = false;
};

}  // namespace tvremote
