/*
 * Checks how FaceBookAdsMy loads, retries, shows and replaces its ads on scripted networks. The
 * interstitial and the rewarded video share one set of tests, with a Format row supplying the
 * button, texts, fake ad and component fields of each; the banner and the cases without a
 * connection or testing field have their own tests. A test plays the network by finishing a load
 * or firing an event on the latest fake ad, runs a frame so the component reacts, then takes the
 * calls and toasts. A take empties its list, so each check covers only what happened since the one
 * before.
 */
#include "services/face_book_ads_my.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "services/ad_lab_fixture.hpp"

namespace tvremote::testing_support {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

FaceBookAdsMy& component() {
  return checked_instance<FaceBookAdsMy>();
}

// The interstitial and the rewarded video follow one scheme with their own fields and texts.
struct Format {
  const char* what;
  const char* show_button;
  const char* kind;  // in the fake's call names
  const char* loaded_toast;
  const char* failure_prefix;
  const char* impression_toast;
  // Looked up anew at each use, because a reload creates another ad and a kept reference would
  // mean the old one.
  std::function<FakeAdBase&(FakeAdNetworks&)> latest;
  std::function<void(FakeAdNetworks&, FakeFill)> finish_load;
  std::function<void(FakeAdNetworks&)> impression;
  std::function<void(FakeAdNetworks&)> close;
  // These return references to the component's own fields, which lets one test body read the
  // counter and flag of either format.
  int& (*counter)(FaceBookAdsMy&);
  bool& (*loaded)(FaceBookAdsMy&);
};

// Without this the test framework would print a failing parameter as raw bytes.
void PrintTo(const Format& format, std::ostream* out) {
  *out << format.what;
}

const Format kFormats[] = {
    {"interstitial", "ShowInterstitialBtn", "audience_network interstitial",
     "InterstitialAdDidLoad", "InterstitialAdDidFailWithError ", "InterstitialAdWillLogImpression",
     [](FakeAdNetworks& ads) -> FakeAdBase& { return ads.latest<FakeFbInterstitial>(); },
     [](FakeAdNetworks& ads, FakeFill fill) { ads.latest<FakeFbInterstitial>().finish_load(fill); },
     [](FakeAdNetworks& ads) {
       ads.latest<FakeFbInterstitial>().fire(&AudienceNetworkInterstitialEvents::impression);
     },
     [](FakeAdNetworks& ads) {
       ads.latest<FakeFbInterstitial>().fire(&AudienceNetworkInterstitialEvents::closed);
     },
     [](FaceBookAdsMy& c) -> int& { return c.adCounterInterFB; },
     [](FaceBookAdsMy& c) -> bool& { return c.isLoaded; }},
    {"rewarded video", "ShowRewardedVideoBtn", "audience_network rewarded_video",
     "RewardedVideoAdDidLoad", "RewardedVideoAdDidFailWithError ",
     "RewardedVideoAdWillLogImpression",
     [](FakeAdNetworks& ads) -> FakeAdBase& { return ads.latest<FakeFbRewardedVideo>(); },
     [](FakeAdNetworks& ads, FakeFill fill) {
       ads.latest<FakeFbRewardedVideo>().finish_load(fill);
     },
     [](FakeAdNetworks& ads) {
       ads.latest<FakeFbRewardedVideo>().fire(&AudienceNetworkRewardedVideoEvents::impression);
     },
     [](FakeAdNetworks& ads) {
       ads.latest<FakeFbRewardedVideo>().fire(&AudienceNetworkRewardedVideoEvents::closed);
     },
     [](FaceBookAdsMy& c) -> int& { return c.adCounterRewardedFB; },
     [](FaceBookAdsMy& c) -> bool& { return c.isLoadedVideo; }},
};

class FaceBookAdsMyTest : public AdLabTest, public ::testing::WithParamInterface<Format> {
 protected:
  const Format& format() { return GetParam(); }
  // Fails the newest ad's load and runs the frame in which the component handles it. When that
  // starts a retry, the next call fails the retry's ad.
  void fail_load() {
    format().finish_load(ads(), FakeFill::NoFill);
    app_.frame();
  }
};

TEST_P(FaceBookAdsMyTest, RetriesAFailedLoadSixTimesWithNumberedToasts) {
  // Failures 1 to 6 each toast their number and reload. The seventh does neither, so there are six
  // toasts and 6 * 3 = 18 calls.
  for (int failure = 1; failure <= 7; ++failure) fail_load();
  Strings expected;
  for (int n = 1; n <= 6; ++n) expected.push_back(format().failure_prefix + std::to_string(n));
  EXPECT_EQ(app_.take_toasts(), expected);
  EXPECT_THAT(calls_with(std::string(format().kind)), SizeIs(6 * 3))
      << "each reload creates, registers and loads a new ad";

  // A show request after the run starts a new one from a cleared counter.
  app_.click(format().show_button);
  // The earlier check emptied the call list, so this single load belongs to the click.
  EXPECT_THAT(calls_with(" load"), ElementsAre(format().latest(ads()).name() + " load"));
  fail_load();
  EXPECT_THAT(app_.take_toasts(), ElementsAre(format().failure_prefix + std::string("1")));
}

TEST_P(FaceBookAdsMyTest, AnImpressionInTheMiddleOfAFailureRunClearsTheCounter) {
  // Three failures stay below the limit of six, so a retry is still loading when the impression
  // arrives.
  for (int failure = 1; failure <= 3; ++failure) fail_load();
  EXPECT_EQ(format().counter(component()), 3);
  app_.take_toasts();
  format().impression(ads());
  app_.frame();
  EXPECT_EQ(format().counter(component()), 0);
  // The next failure is numbered 1 and not 4, which shows that the numbering restarts from the
  // cleared counter.
  fail_load();
  EXPECT_THAT(app_.take_toasts(),
              ElementsAre(format().impression_toast, format().failure_prefix + std::string("1")));
}

TEST_P(FaceBookAdsMyTest, AShowBeforeLoadingShowsTheAdOnceItLoadsAndOnlyOnce) {
  app_.click(format().show_button);
  // Read after the click, because a show request without a loaded ad creates a new one.
  const std::string requested = format().latest(ads()).name();
  format().finish_load(ads(), FakeFill::Filled);
  app_.frame();
  // The request made before the load is remembered, so the finished load shows the ad with no
  // second click.
  EXPECT_THAT(calls_with(" show"), ElementsAre(requested + " show"));
  EXPECT_THAT(app_.take_toasts(), ElementsAre(format().loaded_toast));
  EXPECT_FALSE(format().loaded(component())) << "an ad shown from its load is no longer ready";

  // So the next request loads a new ad instead of asking the shown one to show again.
  app_.click(format().show_button);
  EXPECT_THAT(calls_with(" show"), IsEmpty());
  // The check above has already taken the load call, so the new ad is recognised by its name.
  EXPECT_NE(format().latest(ads()).name(), requested);
}

TEST_P(FaceBookAdsMyTest, ALoadedAdWaitsForTheShowRequestAndAClosedOneLoadsTheNext) {
  // Finishes the load that start-up began; no show has been requested.
  format().finish_load(ads(), FakeFill::Filled);
  app_.frame();
  EXPECT_THAT(calls_with(" show"), IsEmpty()) << "nobody asked for it yet";
  const std::string loaded = format().latest(ads()).name();
  app_.click(format().show_button);
  EXPECT_THAT(calls_with(" show"), ElementsAre(loaded + " show"));

  // Read before the close, so the later comparison covers only what closing does.
  const auto stored_before = app_.store().get_int("coins", 0);
  format().close(ads());
  app_.frame();
  EXPECT_NE(format().latest(ads()).name(), loaded);
  EXPECT_THAT(calls_with(" load"), SizeIs(1));
  // The replacement ad was loaded with no request pending, so it will wait for a click instead of
  // showing itself.
  EXPECT_FALSE(component().isAdRequestInterFB || component().isAdRequestRewardedFB);
  EXPECT_EQ(app_.store().get_int("coins", 0), stored_before) << "a closed ad grants nothing";
}

INSTANTIATE_TEST_SUITE_P(Formats, FaceBookAdsMyTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& test_case) {
                           // Test names may not contain blanks, so "rewarded video" becomes
                           // "rewardedvideo".
                           std::string name = test_case.param.what;
                           std::erase(name, ' ');
                           return name;
                         });

TEST_F(AdLabTest, FaceBookBannerLoadsAtTheBottomAndASecondLoadDisposesTheFirst) {
  // Counted relative to this start value, since banners may already be live when the lab opens.
  // Two loads must add one, not two.
  const std::size_t banners = ads().live_count<FakeFbBanner>();
  app_.click("LoadBannerBtn");
  const std::string first = ads().latest<FakeFbBanner>().name();
  app_.click("LoadBannerBtn");
  EXPECT_EQ(ads().live_count<FakeFbBanner>(), banners + 1) << "the first banner was disposed";
  EXPECT_NE(ads().latest<FakeFbBanner>().name(), first);
  // Drops the calls of creating and loading, so that the show at the bottom is the only one left.
  ads().take_calls();
  ads().latest<FakeFbBanner>().finish_load(FakeFill::Filled);
  app_.frame();
  EXPECT_THAT(ads().take_calls(),
              ElementsAre(ads().latest<FakeFbBanner>().name() + " show bottom"));
  EXPECT_THAT(app_.take_toasts(), ElementsAre("AdViewDidLoad"));
}

// Turns off the component's own testing field while the build's testing flag stays on, to tell
// which of the two each toast obeys.
class FaceBookAdsMyQuietTest : public AdLabTest {
 protected:
  static AppDriverOptions quiet_lab() {
    AppDriverOptions options = lab_build();
    options.values.ad_lab.fb_is_testing = false;
    return options;
  }
  FaceBookAdsMyQuietTest() : AdLabTest(quiet_lab()) {}
};

TEST_F(FaceBookAdsMyQuietTest, ItsNoConnectionToastFollowsTheBuildsTestingFlagNotItsOwn) {
  app_.set_internet_reachable(false);
  app_.click("ShowInterstitialBtn");
  EXPECT_THAT(app_.take_toasts(), ElementsAre("No internet connection interload"));
}

TEST_F(FaceBookAdsMyQuietTest, WithoutItsTestingFieldItStillRetriesButShowsNoToast) {
  // Start-up's interstitial load fails. The counter reaching 1 shows the failure was handled
  // although no toast appeared.
  ads().latest<FakeFbInterstitial>().finish_load(FakeFill::NoFill);
  app_.frame();
  EXPECT_THAT(app_.take_toasts(), IsEmpty());
  EXPECT_EQ(component().adCounterInterFB, 1);
}

TEST_F(AdLabTest, FaceBookWithoutAConnectionCreatesNothingAndSaysSoInTestingBuilds) {
  app_.set_internet_reachable(false);
  app_.click("ShowInterstitialBtn");
  // One button asks to show and the other only to load; both stop at the connection check before
  // an ad is created.
  app_.click("LoadRewardedVideoBtn");
  EXPECT_THAT(calls_with("audience_network"), IsEmpty());
  EXPECT_THAT(app_.take_toasts(),
              ElementsAre("No internet connection interload", "No internet connection rewarded"));
  EXPECT_TRUE(component().isAdRequestInterFB) << "the request waits for a later load";
}

}  // namespace
}  // namespace tvremote::testing_support
