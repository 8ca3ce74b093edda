/*
 * Sends named keys and free codes through the app driver and checks each trace that a press
 * leaves: the signal, the vibration, the ad request and the toast. A take_ call hands over what
 * has gathered since the last one and empties it, so a test takes everything from one send before
 * it checks the next. In a reply, `outcome` says whether the request was accepted and `sent`
 * whether the emitter took the signal, so Done with `sent` false is a press that the emitter
 * refused.
 */
#include "app/key_sender.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ir/code_list.hpp"
#include "ir/pronto.hpp"
#include "screens/screen_paths.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

// The ad request expected once for each accepted press, even when the emitter refuses the signal.
const AdRequest kInterstitial{
    .kind = AdRequestKind::Interstitial, .type = 0, .reward_type = {}, .reward_amount = 0};

// Gives a list because the takes do: an equal list also proves that exactly one signal went out.
std::vector<IrSignal> signals_of(std::string_view pronto) {
  return {*pronto_to_signal(pronto)};
}

// A key from a script goes the way a key of the main screen goes, while another screen is up.
TEST(KeySenderTest, AKeyFromAScriptIsAMainScreenKeyPressOnAnyScreen) {
  AppDriver app;
  ASSERT_NO_FATAL_FAILURE(open_model_screen(app));
  // The codes of a key are indexed by model number minus one, so stored model 2 means entry [1]
  // below.
  app.store().set_int("ModelSelectByUser", 2);

  SendReply reply = app.send_key({"CMD_TV_VOLUME_UP", 0});
  EXPECT_EQ(reply.outcome, SendOutcome::Done);
  EXPECT_TRUE(reply.sent);
  EXPECT_EQ(app.take_sent_signals(), signals_of(CodeList::CMD_TV_VOLUME_UP[1]))
      << "no model named: the stored one";
  EXPECT_EQ(app.take_vibrations(), 1u);
  EXPECT_EQ(app.take_ad_requests(), std::vector<AdRequest>{kInterstitial});
  EXPECT_TRUE(app.take_toasts().empty());
  EXPECT_EQ(app.scene(), "model") << "the screen stays as it was";

  app.store().set_int("SettingHapticPref", 0);
  // Model 1 is named in the request and wins over the stored 2, hence entry [0].
  reply = app.send_key({"CMD_TV_VOLUME_UP", 1});
  EXPECT_TRUE(reply.sent);
  EXPECT_EQ(app.take_sent_signals(), signals_of(CodeList::CMD_TV_VOLUME_UP[0]));
  EXPECT_EQ(app.take_vibrations(), 0u) << "haptic feedback switched off";
  EXPECT_EQ(app.take_ad_requests(), std::vector<AdRequest>{kInterstitial});

  // CMD_TV_MENU has a code for model 1 only, and model 2 is stored.
  for (const SendRequest& unknown :
       {SendRequest{"CMD_TV_NOTHING", 0}, SendRequest{"CMD_TV_MENU", 0}}) {
    SCOPED_TRACE(unknown.key);
    reply = app.send_key(unknown);
    EXPECT_EQ(reply.outcome, SendOutcome::UnknownKey);
    EXPECT_FALSE(reply.reason.empty());
    EXPECT_TRUE(app.take_sent_signals().empty());
    EXPECT_TRUE(app.take_ad_requests().empty()) << "nothing was pressed";
  }
}

TEST(KeySenderTest, AnEmitterThatRefusesShowsTheFailureToastEvenWhileLoading) {
  AppDriverOptions options;
  options.emitter = EmitterAnswer::Failed;
  AppDriver app(options);
  app.start();
  ASSERT_EQ(app.scene(), "loading");
  // Drops what the start itself produced, so that the takes below show this press alone.
  clear_takes(app);

  const SendReply reply = app.send_key({"CMD_TV_POWER_TOGGLE", 0});
  EXPECT_EQ(reply.outcome, SendOutcome::Done);
  EXPECT_FALSE(reply.sent);
  EXPECT_EQ(app.take_sent_signals(), signals_of(CodeList::CMD_TV_POWER_TOGGLE[0]))
      << "a fresh store's model is 1";
  // The text ends in a space, and the comparison is exact.
  EXPECT_EQ(app.take_toasts(), std::vector<std::string>{"IR Sensor NOT AVAILABLE "});
  EXPECT_EQ(app.take_vibrations(), 1u);
  EXPECT_EQ(app.take_ad_requests(), std::vector<AdRequest>{kInterstitial});
}

// A code instead of a key takes the same path; one that is malformed or too long for one
// transmission is refused with the reason and presses nothing.
TEST(KeySenderTest, AnyCodeGoesTheWayOfAKeyAndABadOneChangesNothing) {
  AppDriverOptions options;
  options.emitter = EmitterAnswer::Failed;
  AppDriver app(options);
  app.start();
  clear_takes(app);

  const std::string volume_up(CodeList::CMD_TV_VOLUME_UP[0]);
  SendReply reply = app.send_key({.key = {}, .code = SentCode{CodeForm::Pronto, volume_up}});
  EXPECT_EQ(reply.outcome, SendOutcome::Done);
  EXPECT_FALSE(reply.sent);
  EXPECT_EQ(app.take_sent_signals(), signals_of(volume_up));
  EXPECT_EQ(app.take_toasts(), std::vector<std::string>{"IR Sensor NOT AVAILABLE "});
  EXPECT_EQ(app.take_vibrations(), 1u);
  EXPECT_EQ(app.take_ad_requests(), std::vector<AdRequest>{kInterstitial});

  reply = app.send_key(
      {.key = {}, .code = SentCode{CodeForm::Pulses, "carrier 36000\n+2664 -888 +444\n"}});
  EXPECT_EQ(reply.outcome, SendOutcome::Done);
  // Held in a variable because a second take would come back empty.
  const std::vector<IrSignal> pulses = app.take_sent_signals();
  ASSERT_EQ(pulses.size(), 1u);
  // Pronto gives the carrier as a whole number of units of about 0.241246 µs. 36000 Hz would need
  // 115.14 of them; 115 gives 1000000 / (115 × 0.241246), about 36045 Hz.
  EXPECT_EQ(pulses[0].carrier_hz, 36'045u) << "the nearest carrier that a Pronto code can say";
  // Pronto counts durations in pairs, so the three given need a closing space as the fourth.
  EXPECT_EQ(pulses[0].once.size(), 4u) << "a mark, a space, a mark and the signal's end";
  EXPECT_EQ(app.take_toasts().size(), 1u);
  EXPECT_EQ(app.take_vibrations(), 1u);
  EXPECT_EQ(app.take_ad_requests(), std::vector<AdRequest>{kInterstitial});

  // Hexadecimal 0258 is 600 pairs, and the loop adds the 1200 words they need. The code is
  // therefore well formed, and only its length, 1200 against 1024, gets it refused.
  std::string too_long = "0000 006D 0258 0000";
  for (int i = 0; i < 2 * 600; ++i) too_long += " 0010";
  // Each code comes with a part of the reason expected. The second announces one pair and has two
  // words, so the letter G is all that is wrong with it; in the last, the 30000 µs space parts the
  // pulses into two signals.
  const std::pair<SentCode, std::string> refused[] = {
      {{CodeForm::Pronto, "0000 006D 0001"}, "the Pronto code: only 3 words"},
      {{CodeForm::Pronto, "0000 006D 0000 0001 0010 00G0"}, "'G' is not a hexadecimal digit"},
      {{CodeForm::Pronto, too_long}, "at most 1024 fit in one transmission"},
      {{CodeForm::Pulses, "pulse 4500\nspace x\n"}, "the pulse text: line 2"},
      {{CodeForm::Pulses, "+560 -30000 +560\n"}, "holds 2 signals"},
  };
  for (const auto& [code, why] : refused) {
    // Cut to 40 characters because the overlong code runs to some 6000.
    SCOPED_TRACE(code.text.substr(0, 40));
    reply = app.send_key({.key = {}, .code = code});
    EXPECT_EQ(reply.outcome, SendOutcome::BadCode);
    EXPECT_THAT(reply.reason, ::testing::HasSubstr(why));
    EXPECT_TRUE(app.take_sent_signals().empty());
    EXPECT_EQ(app.take_vibrations(), 0u);
    EXPECT_TRUE(app.take_toasts().empty());
    EXPECT_TRUE(app.take_ad_requests().empty()) << "nothing was pressed";
  }
}

}  // namespace
}  // namespace tvremote::testing_support
