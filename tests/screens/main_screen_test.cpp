/*
 * Exercises the remote's main screen: the unlock popup, the number and more pads, the back key,
 * and the infrared code behind each key. Every test starts with the main scene open, and most go
 * through the MainScreenTest fixture, which offers two ways past the popup: watching the ad, which
 * unlocks the more pad, or closing it, which does not. Clicks are then judged by what the driver
 * has recorded since the last take, meaning signals, vibrations, toasts and ad requests. Leftovers
 * must therefore be cleared before the step under test, or they are counted with it.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ir/code_list.hpp"
#include "ir/pronto.hpp"
#include "screens/screen_paths.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

// Decodes a catalogue code into the form in which the driver records sent signals. A code that
// does not parse throws, so the test fails with the parser's message instead of comparing against
// an empty result.
IrSignal signal_of(std::string_view pronto) {
  const Expected<IrSignal> signal = pronto_to_signal(pronto);
  if (!signal) throw std::invalid_argument("bad catalogue code: " + signal.error());
  return *signal;
}

// The request expected from a key press, an opened pad or the back key. Comparing the whole value,
// not just the count, also catches a rewarded request in its place.
const AdRequest kInterstitial{
    .kind = AdRequestKind::Interstitial, .type = 0, .reward_type = {}, .reward_amount = 0};

class MainScreenTest : public ::testing::Test {
 protected:
  // ASSERT inside a helper returns from that helper alone, so the wrapper is what passes a failed
  // opening on to the fixture. GoogleTest then skips the test body.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_main_screen(app_)); }
  // Takes the watch route, which closes the popup and shows moreBtn at once. The rewarded video
  // request it leaves behind is cleared, so later checks see their own requests alone.
  void unlock_more_pad() {
    app_.click("watchAdUnlockPopUpBtn");
    clear_takes(app_);
  }
  // The popup covers the keys until it is closed.
  void close_unlock_popup() {
    // The close button appears after about 2.17 s, and a click before that returns NotVisible and
    // leaves the popup open.
    app_.advance(2.2);
    app_.click("closeUnlockPopUpBtn");
    clear_takes(app_);
  }

  AppDriver app_;
};

TEST_F(MainScreenTest, StartsWithPanelsClosedThePopupUpAndTheMorePadLocked) {
  EXPECT_EQ(app_.text("remoteNumber"), "Remote 1");
  for (const char* panel : {"settingPanel", "numberPanel", "morePanel"}) {
    EXPECT_FALSE(app_.shown(panel)) << panel;
  }
  EXPECT_TRUE(app_.visible("unlockRemotePopUp"));
  EXPECT_TRUE(app_.visible("watchAdUnlockPopUpBtn"));
  EXPECT_FALSE(app_.shown("closeUnlockPopUpBtn"));
  EXPECT_FALSE(app_.shown("moreBtn"));
}

TEST_F(MainScreenTest, CloseButtonOfTheUnlockPopupWaits217Seconds) {
  // The two waits bracket the delay: at 2.15 s the button must still be missing, and at 2.20 s it
  // must be there.
  app_.advance(2.15);
  EXPECT_FALSE(app_.shown("closeUnlockPopUpBtn"));
  EXPECT_EQ(app_.click("closeUnlockPopUpBtn"), ClickResult::NotVisible);
  app_.advance(0.05);
  EXPECT_TRUE(app_.visible("closeUnlockPopUpBtn"));

  // Closing instead of watching leaves the more pad locked and asks for no ad.
  app_.click("closeUnlockPopUpBtn");
  EXPECT_FALSE(app_.shown("unlockRemotePopUp"));
  EXPECT_FALSE(app_.shown("moreBtn"));
  EXPECT_TRUE(app_.take_ad_requests().empty());
}

TEST_F(MainScreenTest, WatchAdUnlocksAtOnceWhateverTheVideoDoes) {
  app_.click("watchAdUnlockPopUpBtn");
  // The amount and the reward name are part of the request, so a change to either fails here.
  const std::vector<AdRequest> expected{{.kind = AdRequestKind::RewardedVideo,
                                         .type = 0,
                                         .reward_type = "random",
                                         .reward_amount = 217}};
  EXPECT_EQ(app_.take_ad_requests(), expected);
  // Checked straight after the click, with no time advanced and no video result delivered, so the
  // unlock cannot depend on the ad being watched to its end.
  EXPECT_TRUE(app_.visible("moreBtn"));
  EXPECT_FALSE(app_.shown("unlockRemotePopUp"));

  app_.click("moreBtn");
  EXPECT_TRUE(app_.shown("morePanel"));
  EXPECT_EQ(app_.take_ad_requests(), std::vector<AdRequest>{kInterstitial});
}

// The unlock lasts for one visit to the scene. Going back to the model screen and choosing a model
// again brings up the popup and hides moreBtn.
TEST_F(MainScreenTest, ComingBackLocksTheMorePadAgain) {
  unlock_more_pad();
  app_.press_back();
  ASSERT_EQ(app_.scene(), "model");
  app_.click("modelButton1");
  ASSERT_TRUE(app_.wait_for_scene("main"));
  EXPECT_TRUE(app_.shown("unlockRemotePopUp"));
  EXPECT_FALSE(app_.shown("moreBtn"));
}

TEST_F(MainScreenTest, BackClosesTheNumberPadThenTheMorePadThenLeaves) {
  unlock_more_pad();
  // The more button stays reachable beside the open number pad.
  for (const char* opener : {"numberBtn", "moreBtn"}) {
    EXPECT_EQ(app_.click(opener), ClickResult::Clicked) << opener;
  }
  EXPECT_EQ(app_.take_ad_requests().size(), 2u) << "opening a panel asks for an interstitial";

  // The columns are settingPanel, numberPanel and morePanel. The first press closes the number pad
  // and leaves the more pad, giving false, false, true; the second closes the more pad as well.
  const std::vector<std::vector<bool>> shown_after_each_press{{false, false, true},
                                                              {false, false, false}};
  for (const std::vector<bool>& expected : shown_after_each_press) {
    app_.press_back();
    EXPECT_EQ(app_.scene(), "main");
    EXPECT_EQ((std::vector<bool>{app_.shown("settingPanel"), app_.shown("numberPanel"),
                                 app_.shown("morePanel")}),
              expected);
    // Each press asks for exactly one interstitial, whether it closes a pad or, as the third press
    // does, leaves the scene.
    EXPECT_EQ(app_.take_ad_requests(), std::vector<AdRequest>{kInterstitial});
  }
  app_.press_back();
  EXPECT_EQ(app_.scene(), "model");
  EXPECT_EQ(app_.take_ad_requests(), std::vector<AdRequest>{kInterstitial});
}

TEST_F(MainScreenTest, ClickOnAnOpenPanelClosesItWithoutAnAd) {
  close_unlock_popup();
  app_.click("numberBtn");
  ASSERT_TRUE(app_.shown("numberPanel"));
  // Opening the pad asked for an interstitial, and so does number5 below. Both are taken out so
  // that the final check is about the closing click alone.
  app_.take_ad_requests();
  // A key inside the panel leaves it open.
  app_.click("number5");
  EXPECT_TRUE(app_.shown("numberPanel"));
  app_.take_ad_requests();

  app_.click("numberPanel");
  EXPECT_FALSE(app_.shown("numberPanel"));
  EXPECT_TRUE(app_.take_ad_requests().empty());
}

TEST(MainScreenFailedSendTest, ShowsTheSensorToastOnEveryPress) {
  AppDriverOptions options;
  // Makes every send fail, which is how a device without a working emitter looks to the app.
  options.emitter = EmitterAnswer::Failed;
  AppDriver app(options);
  ASSERT_NO_FATAL_FAILURE(open_remote(app));
  app.click("volume_up");
  app.click("volume_up");
  EXPECT_EQ(app.take_toasts(),
            (std::vector<std::string>{"IR Sensor NOT AVAILABLE ", "IR Sensor NOT AVAILABLE "}));
  // A failed send does not hold back the ad: two presses give two toasts and two requests.
  EXPECT_EQ(app.take_ad_requests().size(), 2u);
}

// The catalogue tests use models 1 and 2, so 0 and 3 are the nearest values outside that range,
// while -1 and 1000 cover a negative and a far too large index.
class StoredModelOutOfRangeTest : public MainScreenTest,
                                  public ::testing::WithParamInterface<int> {};

TEST_P(StoredModelOutOfRangeTest, KeySendsNothingAndAsksForNothing) {
  // With the popup still open the key would be covered, and the empty results below would prove
  // nothing about the model.
  close_unlock_popup();
  // Changed after the scene has opened, so the press has to read the store itself and not a value
  // kept from loading.
  app_.store().set_int("ModelSelectByUser", GetParam());
  app_.click("volume_up");
  EXPECT_TRUE(app_.take_sent_signals().empty());
  EXPECT_EQ(app_.take_vibrations(), 0u);
  EXPECT_TRUE(app_.take_ad_requests().empty());
  bool logged = false;
  // Reads the log from its start and needs one error line that names the preference; the rest of
  // the wording is free to change.
  for (const LogLine& line : app_.log().lines_since(0)) {
    logged = logged || (line.level == LogLevel::Error &&
                        line.text.find("ModelSelectByUser") != std::string::npos);
  }
  EXPECT_TRUE(logged) << "a bad stored model is reported";
}

INSTANTIATE_TEST_SUITE_P(Models, StoredModelOutOfRangeTest, ::testing::Values(0, 3, -1, 1000));

// Where a key sits decides what must be opened before it can be pressed.
enum class Pad { Main, Number, More };

// Ties a button to its command's codes and to the pad it sits on. The span does not own the codes,
// so they must outlive the test, and it needs at least two entries, for models 1 and 2.
struct Binding {
  const char* button;
  std::span<const std::string_view> codes;
  Pad pad;
};

class KeyBindingTest : public MainScreenTest, public ::testing::WithParamInterface<Binding> {};

TEST_P(KeyBindingTest, SendsTheStoredModelsCodeOfItsCommand) {
  const Binding& binding = GetParam();
  if (binding.pad != Pad::Main) {
    // The unlock popup is still up here, yet the answer is NotVisible and not Covered, because the
    // key's own panel is closed.
    EXPECT_EQ(app_.click(binding.button), ClickResult::NotVisible)
        << "a pad's key can be pressed only while its panel is open";
  }
  if (binding.pad == Pad::More) {
    // The more pad can be opened only by the watch route, since closing the popup leaves moreBtn
    // hidden. The other pads need just an uncovered screen.
    unlock_more_pad();
    app_.click("moreBtn");
  } else {
    close_unlock_popup();
  }
  // This has to follow close_unlock_popup, as the popup covers numberBtn too.
  if (binding.pad == Pad::Number) app_.click("numberBtn");
  clear_takes(app_);

  // Switches the model in the store without reopening the screen, so the second round also shows
  // that the code is looked up at each press.
  for (const int model : {1, 2}) {
    SCOPED_TRACE("model " + std::to_string(model));
    app_.store().set_int("ModelSelectByUser", model);
    ASSERT_EQ(app_.click(binding.button), ClickResult::Clicked);
    // Models count from 1 and codes from 0, so model 2 must send codes[1]. Comparing with a list
    // of one signal also rules out a second send.
    const std::vector<IrSignal> expected{
        signal_of(binding.codes[static_cast<std::size_t>(model - 1)])};
    EXPECT_EQ(app_.take_sent_signals(), expected);
    EXPECT_EQ(app_.take_vibrations(), 1u);
    // Each take empties its record, so these counts hold for one press and do not build up over
    // the two models.
    EXPECT_EQ(app_.take_ad_requests(), std::vector<AdRequest>{kInterstitial});
    EXPECT_TRUE(app_.take_toasts().empty());
  }
}

// Some buttons and commands do not share a name: ok_btn sends CMD_TV_ENTER, while cursor_enter
// sends CMD_TV_CURSOR_ENTER. A new key needs a row here with the right pad, as the pad decides how
// the test reaches it.
INSTANTIATE_TEST_SUITE_P(
    AllKeys, KeyBindingTest,
    ::testing::Values(Binding{"number1", CodeList::CMD_NUM_1, Pad::Number},
                      Binding{"number2", CodeList::CMD_NUM_2, Pad::Number},
                      Binding{"number3", CodeList::CMD_NUM_3, Pad::Number},
                      Binding{"number4", CodeList::CMD_NUM_4, Pad::Number},
                      Binding{"number5", CodeList::CMD_NUM_5, Pad::Number},
                      Binding{"number6", CodeList::CMD_NUM_6, Pad::Number},
                      Binding{"number7", CodeList::CMD_NUM_7, Pad::Number},
                      Binding{"number8", CodeList::CMD_NUM_8, Pad::Number},
                      Binding{"number9", CodeList::CMD_NUM_9, Pad::Number},
                      Binding{"number0", CodeList::CMD_NUM_0, Pad::Number},
                      Binding{"ACT", CodeList::CMD_TV_ACT, Pad::More},
                      Binding{"AUDIO", CodeList::CMD_TV_AUDIO, Pad::More},
                      Binding{"CHANNEL_LIST", CodeList::CMD_TV_CHANNEL_LIST, Pad::More},
                      Binding{"EXIT", CodeList::CMD_TV_EXIT, Pad::More},
                      Binding{"FAVORITE", CodeList::CMD_TV_FAVORITE, Pad::More},
                      Binding{"GAMES", CodeList::CMD_TV_GAME, Pad::More},
                      Binding{"GUIDE", CodeList::CMD_TV_GUIDE, Pad::More},
                      Binding{"INFO", CodeList::CMD_TV_INFO, Pad::More},
                      Binding{"LANGUAGE", CodeList::CMD_TV_LANGUAGE, Pad::More},
                      Binding{"MENU_HOME", CodeList::CMD_TV_MENU_HOME, Pad::More},
                      Binding{"MENU_MAIN", CodeList::CMD_TV_MENU_MAIN, Pad::More},
                      Binding{"MOVIE", CodeList::CMD_TV_PICTURE_MODE_MOVIE, Pad::More},
                      Binding{"ORIGINAL", CodeList::CMD_TV_ORIGINAL, Pad::More},
                      Binding{"PREVIOUS_CHANNEL", CodeList::CMD_TV_PREVIOUS_CHANNEL, Pad::More},
                      Binding{"REMINDER", CodeList::CMD_TV_REMINDER, Pad::More},
                      Binding{"TV_RADIO", CodeList::CMD_TV_TV_RADIO, Pad::More},
                      Binding{"powerBtn", CodeList::CMD_TV_POWER_TOGGLE, Pad::Main},
                      Binding{"muteBtn", CodeList::CMD_TV_MUTE, Pad::Main},
                      Binding{"channel_up", CodeList::CMD_TV_CHANNEL_UP, Pad::Main},
                      Binding{"channel_down", CodeList::CMD_TV_CHANNEL_DOWN, Pad::Main},
                      Binding{"cursor_up", CodeList::CMD_TV_CURSOR_UP, Pad::Main},
                      Binding{"cursor_left", CodeList::CMD_TV_CURSOR_LEFT, Pad::Main},
                      Binding{"cursor_enter", CodeList::CMD_TV_CURSOR_ENTER, Pad::Main},
                      Binding{"cursor_right", CodeList::CMD_TV_CURSOR_RIGHT, Pad::Main},
                      Binding{"cursor_down", CodeList::CMD_TV_CURSOR_DOWN, Pad::Main},
                      Binding{"volume_up", CodeList::CMD_TV_VOLUME_UP, Pad::Main},
                      Binding{"volume_down", CodeList::CMD_TV_VOLUME_DOWN, Pad::Main},
                      Binding{"ok_btn", CodeList::CMD_TV_ENTER, Pad::Main},
                      Binding{"red_a_button", CodeList::CMD_TV_RED_A, Pad::Main},
                      Binding{"green_b_button", CodeList::CMD_TV_GREEN_B, Pad::Main},
                      Binding{"yellow_c_button", CodeList::CMD_TV_YELLOW_C, Pad::Main},
                      Binding{"blue_d_button", CodeList::CMD_TV_BLUE_D, Pad::Main}),
    [](const ::testing::TestParamInfo<Binding>& test_case) {
      // The button name serves as the test name, so it must be unique in the table and hold only
      // letters, digits and underscores.
      return std::string(test_case.param.button);
    });

}  // namespace
}  // namespace tvremote::testing_support
