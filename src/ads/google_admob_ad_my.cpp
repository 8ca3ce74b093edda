#include "ads/google_admob_ad_my.hpp"

#include <utility>

#include "platform/scene_object.hpp"
#include "platform/singleton.hpp"

namespace tvremote {

GoogleAdmobAdMy::~GoogleAdmobAdMy() {
  release_instance(AdEntryPoints::Instance, static_cast<AdEntryPoints*>(this));
  release_instance(Instance, this);
}

void GoogleAdmobAdMy::on_create() {
  claim_instance(Instance, this);
  // Only the manager that holds `Instance` answers the layers below.
  if (Instance == this) claim_instance(AdEntryPoints::Instance, static_cast<AdEntryPoints*>(this));
}

void GoogleAdmobAdMy::on_start() {
  object().keep_across_scenes();
}

void GoogleAdmobAdMy::showInterstitial(int type) {
  ShowInterstitialFB(type);
}

void GoogleAdmobAdMy::ShowInterstitialFB(int type) {
  record(AdRequest{
      .kind = AdRequestKind::Interstitial, .type = type, .reward_type = {}, .reward_amount = 0});
}

void GoogleAdmobAdMy::ShowRewardedVideoAD(std::string rewardType, int rewardAmount) {
  record(AdRequest{.kind = AdRequestKind::RewardedVideo,
                   .type = 0,
                   .reward_type = std::move(rewardType),
                   .reward_amount = rewardAmount});
}

void GoogleAdmobAdMy::set_request_listener(std::function<void(const AdRequest&)> listener) {
  request_listener_ = std::move(listener);
}

void GoogleAdmobAdMy::record(AdRequest request) {
  if (requests_.size() == kRecordedRequests) requests_.pop_front();
  requests_.push_back(std::move(request));
  ++request_count_;
  if (request_listener_) request_listener_(requests_.back());
}

}  // namespace tvremote
