/*
 * Checks how a lone ad manager, with no app driver around it, records requests: the listener hears
 * them in order, the total goes on counting, and the stored queue keeps only the newest.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "ads/google_admob_ad_my.hpp"

namespace tvremote {
namespace {

TEST(AdEntryPointsTest, EveryRequestIsAcceptedInOrderAndTheLatestAreKept) {
  GoogleAdmobAdMy manager;
  std::vector<AdRequest> heard;
  manager.set_request_listener([&heard](const AdRequest& request) { heard.push_back(request); });

  manager.showInterstitial(0);
  manager.showInterstitial(5);
  // Recorded as the same kind as showInterstitial, with nothing to tell the two apart.
  manager.ShowInterstitialFB(0);
  manager.ShowRewardedVideoAD("random", 217);

  const std::deque<AdRequest> expected{
      {AdRequestKind::Interstitial, 0, "", 0},
      {AdRequestKind::Interstitial, 5, "", 0},
      {AdRequestKind::Interstitial, 0, "", 0},
      {AdRequestKind::RewardedVideo, 0, "random", 217},
  };
  EXPECT_EQ(manager.requests(), expected);
  EXPECT_EQ(heard, std::vector<AdRequest>(expected.begin(), expected.end()));

  for (int type = 0; type < 100; ++type) manager.showInterstitial(type);
  EXPECT_EQ(manager.request_count(), 104u);
  ASSERT_EQ(manager.requests().size(), GoogleAdmobAdMy::kRecordedRequests);
  // Of 104 requests 64 remain, so 40 are gone: the first four and types 0 to 35. Type 36 is now
  // the oldest.
  EXPECT_EQ(manager.requests().front().type, 100 - 64);
  EXPECT_EQ(manager.requests().back().type, 99);
}

}  // namespace
}  // namespace tvremote
