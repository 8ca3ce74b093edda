#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/admob_sdk.hpp"
#include "platform/component.hpp"

namespace tvremote {

// Google's public test unit for app-open ads.
inline constexpr std::string_view kTestAppOpenUnit = "ca-app-pub-3940256099942544/3419835294";

// Keeps at most one loaded AdMob app-open ad and shows it on request: the small helper that
// the ad manager (and any other component) asks to load and to show an app-open ad. One per
// run, reached through `Instance`; it sits with the long-lived objects of the first scene.
class AppOpenAdHelper : public Component {
 public:
  static inline AppOpenAdHelper* Instance = nullptr;
  static constexpr std::string_view kInstanceOwner = "AppOpenAdHelper";

  // A loaded ad older than this is not shown; the age counts time the machine slept.
  static constexpr double kAdExpirySeconds = 4 * 3600;

  explicit AppOpenAdHelper(std::string ad_unit_id) : adUnitId(std::move(ad_unit_id)) {}
  ~AppOpenAdHelper() override;

  void on_create() override;

  // Requests an ad in portrait orientation. A loaded ad is kept with the time it loaded; a
  // failure is logged. The ad that was kept stays until a new one has loaded.
  void LoadAd();
  // Shows the kept ad when there is one, it is younger than kAdExpirySeconds and no app-open
  // ad is showing; otherwise does nothing. The ad counts as showing from this call on, so a
  // second request before the SDK reports the opening shows nothing. Once the shown ad is
  // dismissed or fails to show, it is dropped and a new one is loaded.
  void ShowAdIfAvailable();

  bool IsAdAvailable() const;
  bool IsShowingAd() const { return shown_ != nullptr; }

 private:
  // The shown ad is gone: drop it and load the next.
  void FinishShowing();

  std::string adUnitId;
  std::unique_ptr<AdmobAppOpenAd> loading_;
  // Loaded and not yet shown.
  std::unique_ptr<AdmobAppOpenAd> ad_;
  // Handed to the SDK to show, until it is dismissed or fails to show. Kept apart from ad_ so
  // that a load finishing meanwhile cannot take the ad off the screen.
  std::unique_ptr<AdmobAppOpenAd> shown_;
  double loaded_at_ = 0;
};

}  // namespace tvremote
