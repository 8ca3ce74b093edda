/*
 * Drives the testing screen, where a user steps through remote numbers, sends a power test and
 * answers a popup asking whether the remote worked. The fixture opens the screen on a fresh
 * install, and derived fixtures change only the driver options: a short counter, a failing emitter
 * or a store that runs full. The popup opens on the power test and its answer decides the way on:
 * No stays on the number, Yes stores it and leads to the model screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/memory_store.hpp"
#include "ir/pronto.hpp"
#include "screens/screen_paths.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

// The fixed power test code of every even remote number.
constexpr std::string_view kPowerTestCode =
    "0000 006d 0022 0003 00a9 00a8 0015 003f 0015 003f 0015 003f 0015 0015 0015 0015 0015 0015 "
    "0015 0015 0015 0015 0015 003f 0015 003f 0015 003f 0015 0015 0015 0015 0015 0015 0015 0015 "
    "0015 0015 0015 0015 0015 003f 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 "
    "0015 0040 0015 0015 0015 003f 0015 003f 0015 003f 0015 003f 0015 003f 0015 003f 0015 0702 "
    "00a9 00a8 0015 0015 0015 0e6e";

// The label is compared with its colour tags, so counter_markup(2, 71) has 2 and 71 in tags of
// their own with a tagged slash between them.
std::string counter_markup(int counter, int max_counter) {
  return "<color=#009688>" + std::to_string(counter) +
         "</color><color=#2d2d2d>/</color><color=#FF5722>" + std::to_string(max_counter) +
         "</color>";
}

// The screen is opened in SetUp and not in the constructor because ASSERT macros need a function
// that returns void.
class TestingScreenTest : public ::testing::Test {
 protected:
  explicit TestingScreenTest(AppDriverOptions options = {}) : app_(options) {}
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_testing_screen(app_)); }
  // Clicks and returns how many ad requests the click made.
  std::size_t click_counting_ads(const char* name) {
    app_.click(name);
    return app_.take_ad_requests().size();
  }

  AppDriver app_;
};

TEST_F(TestingScreenTest, StartsAtOneOfSeventyOneWithThePopupHidden) {
  EXPECT_EQ(app_.text("remoteCountText"), counter_markup(1, 71));
  EXPECT_FALSE(app_.shown("isRemoteWorkingPopUp"));
}

class ShortTestingScreenTest : public TestingScreenTest {
 protected:
  // With a maximum of 3 the upper end is two clicks away instead of seventy.
  ShortTestingScreenTest() : TestingScreenTest({.values = {.max_counter = 3}}) {}
};

TEST_F(ShortTestingScreenTest, CounterStopsAtBothEndsAndEveryStepAsksForAnAd) {
  struct Step {
    const char* button;
    int counter_after;
  };
  // From 1, previous stays at 1; three nexts give 2, 3 and again 3; previous gives 2. The clicks
  // that change nothing still ask for an ad.
  const Step steps[] = {
      {"previousBtn", 1}, {"nextBtn", 2}, {"nextBtn", 3}, {"nextBtn", 3}, {"previousBtn", 2}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.button);
    EXPECT_EQ(click_counting_ads(step.button), 1u);
    EXPECT_EQ(app_.text("remoteCountText"), counter_markup(step.counter_after, 3));
  }
}

TEST_F(TestingScreenTest, PowerTestSendsOnlyOnEvenNumbers) {
  EXPECT_EQ(click_counting_ads("testIrPowerBtn"), 1u);
  EXPECT_TRUE(app_.take_sent_signals().empty()) << "remote 1 sends nothing";
  EXPECT_EQ(app_.take_vibrations(), 0u);
  EXPECT_TRUE(app_.shown("isRemoteWorkingPopUp"));

  // No closes the popup and next moves from 1 to 2, an even number. Both clicks ask for ads, which
  // must be cleared before the send is counted.
  app_.click("noBtn");
  app_.click("nextBtn");
  clear_takes(app_);
  EXPECT_EQ(click_counting_ads("testIrPowerBtn"), 1u) << "the send asks for the ad";
  // Signals are compared after parsing, not as code text.
  const std::vector<IrSignal> expected{*pronto_to_signal(kPowerTestCode)};
  EXPECT_EQ(app_.take_sent_signals(), expected);
  EXPECT_EQ(app_.take_vibrations(), 1u);
  EXPECT_TRUE(app_.shown("isRemoteWorkingPopUp"));
}

AppDriverOptions failing_emitter() {
  AppDriverOptions options;
  options.emitter = EmitterAnswer::Failed;
  return options;
}

class TestingScreenWithoutEmitterTest : public TestingScreenTest {
 protected:
  TestingScreenWithoutEmitterTest() : TestingScreenTest(failing_emitter()) {}
};

TEST_F(TestingScreenWithoutEmitterTest, FailedPowerTestShowsNoToastButThePopup) {
  // Remote 1 would send nothing, so the failure needs an even number first.
  app_.click("nextBtn");
  app_.click("testIrPowerBtn");
  // The driver records the attempt even though the emitter answers with a failure.
  EXPECT_EQ(app_.take_sent_signals().size(), 1u);
  EXPECT_TRUE(app_.take_toasts().empty());
  EXPECT_TRUE(app_.shown("isRemoteWorkingPopUp"));
}

TEST_F(TestingScreenTest, NoHidesThePopupAndKeepsTheNumber) {
  app_.click("nextBtn");
  app_.click("testIrPowerBtn");
  clear_takes(app_);
  EXPECT_EQ(click_counting_ads("noBtn"), 1u);
  EXPECT_FALSE(app_.shown("isRemoteWorkingPopUp"));
  EXPECT_EQ(app_.text("remoteCountText"), counter_markup(2, 71));
  EXPECT_EQ(app_.scene(), "test");
}

TEST_F(TestingScreenTest, YesStoresTheRemoteAndGoesToTheModelScreen) {
  // Three steps from 1 give 4, the number expected in the store.
  for (int i = 0; i < 3; ++i) app_.click("nextBtn");
  app_.click("testIrPowerBtn");
  clear_takes(app_);
  EXPECT_EQ(click_counting_ads("yesBtn"), 1u);
  EXPECT_EQ(app_.store().get_int("isRemoteSelected", 0), 1);
  EXPECT_EQ(app_.store().get_int("remoteNumberSelectedByUser", 0), 4);
  EXPECT_EQ(app_.scene(), "model");
}

// A base of its own, so that the store exists before the app that runs on it.
struct StoreToFill {
  MemoryStore store_;
};

// Bases are built in the order they are listed, so the store exists before the driver takes its
// address, and it is destroyed after the driver.
class FullDiskTestingScreenTest : protected StoreToFill, public TestingScreenTest {
 protected:
  FullDiskTestingScreenTest() : TestingScreenTest({.store = &store_}) {}
};

TEST_F(FullDiskTestingScreenTest, YesWhoseSecondWriteFailsStoresNeitherAndSaysSo) {
  app_.click("testIrPowerBtn");
  // Yes writes two values. The first write succeeds and the second fails, so reading 0 for both
  // shows that the first was not kept.
  store_.fail_writes_after(1, "database or disk is full");
  EXPECT_EQ(app_.click("yesBtn"), ClickResult::Failed);
  EXPECT_EQ(store_.get_int("isRemoteSelected", 0), 0);
  EXPECT_EQ(store_.get_int("remoteNumberSelectedByUser", 0), 0);
  EXPECT_EQ(app_.scene(), "test");
}

}  // namespace
}  // namespace tvremote::testing_support
