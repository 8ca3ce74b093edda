#pragma once

#include <string>
#include <string_view>

namespace tvremote {

// The ad manager's entry points as code below the ads layer sees them: the IR bridge asks for
// an interstitial after every send without knowing the ad manager itself. The ad manager fills
// `Instance` when it claims its own.
//
// Main thread only. Every call returns at once and never fails towards the caller, who never
// learns what the networks did.
class AdEntryPoints {
 public:
  static inline AdEntryPoints* Instance = nullptr;
  static constexpr std::string_view kInstanceOwner = "GoogleAdmobAdMy";

  virtual ~AdEntryPoints() = default;

  // Every caller passes 0; the value changes nothing.
  virtual void showInterstitial(int type) = 0;
  virtual void ShowInterstitialFB(int type) = 0;
  virtual void ShowRewardedVideoAD(std::string rewardType, int rewardAmount) = 0;
};

}  // namespace tvremote
