#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/ad_entry_points.hpp"
#include "platform/component.hpp"

namespace tvremote {

enum class AdRequestKind { Interstitial, RewardedVideo };

// One request that reached the ad manager, kept so that tests can see what the app asked for.
struct AdRequest {
  AdRequestKind kind = AdRequestKind::Interstitial;
  std::int32_t type = 0;  // interstitial: the caller's type, which changes nothing
  std::string reward_type;
  std::int32_t reward_amount = 0;

  bool operator==(const AdRequest&) const = default;
};

// The app's one ad manager, reached through `Instance`. It lives for the whole run: its start
// step keeps its object across scenes.
//
// The entry points return at once and never fail towards the caller: the screens and the IR
// bridge go on with their own next step whatever the ad networks do. Main thread only. The
// first ad manager also fills `AdEntryPoints::Instance`, through which the IR bridge reaches it.
class GoogleAdmobAdMy : public Component, public AdEntryPoints {
 public:
  static inline GoogleAdmobAdMy* Instance = nullptr;
  static constexpr std::string_view kInstanceOwner = "GoogleAdmobAdMy";

  // How many of the latest requests are kept for requests().
  static constexpr std::size_t kRecordedRequests = 64;

  GoogleAdmobAdMy() = default;
  ~GoogleAdmobAdMy() override;

  void on_create() override;
  void on_start() override;

  void showInterstitial(int type) override;
  void ShowInterstitialFB(int type) override;
  void ShowRewardedVideoAD(std::string rewardType, int rewardAmount) override;

  // The latest requests, oldest first, and how many were made in all.
  const std::deque<AdRequest>& requests() const { return requests_; }
  std::uint64_t request_count() const { return request_count_; }
  // Called on the main thread after each request is recorded (e.g. to bump a state version).
  void set_request_listener(std::function<void(const AdRequest&)> listener);

 private:
  void record(AdRequest request);

  std::deque<AdRequest> requests_;
  std::uint64_t request_count_ = 0;
  std::function<void(const AdRequest&)> request_listener_;
};

}  // namespace tvremote
