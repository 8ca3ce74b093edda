/*
 * Presses remote keys by name on an AppDriver and checks what each press leaves behind: the signal
 * sent, vibrations, ad requests and toasts. The store supplies the model when the request names
 * none, and the haptic setting decides whether a press vibrates. The take calls hand over what has
 * gathered and empty it, so the expectations after a press cover that press alone and have to be
 * read before the next one.
 */
#include "app/key_sender.hpp"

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

const AdRequest kInterstitial{
    .kind = AdRequestKind::Interstitial, .type = 0, .reward_type = {}, .reward_amount = 0};

std::vector<IrSignal> signals_of(std::string_view pronto) {
  // The result is dereferenced unchecked, so `pronto` must be a code that converts.
  return {*pronto_to_signal(pronto)};
}

// A key from a script goes the way a key of the main screen goes, while another screen is up.
TEST(KeySenderTest, AKeyFromAScriptIsAMainScreenKeyPressOnAnyScreen) {
  AppDriver app;
  ASSERT_NO_FATAL_FAILURE(open_model_screen(app));
  app.store().set_int("ModelSelectByUser", 2);

  // Model 0 names none, so the stored model 2 is used. The code lists are indexed by model minus
  // one: 2 gives entry [1].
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
  // Naming model 1 wins over the stored 2, hence entry [0] below.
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
  // Starting may already have left something in the takes; once emptied, they show this press
  // alone.
  clear_takes(app);

  const SendReply reply = app.send_key({"CMD_TV_POWER_TOGGLE", 0});
  // Done says that the press ran, `sent` whether the emitter took the signal; the vibration and
  // the ad request come either way.
  EXPECT_EQ(reply.outcome, SendOutcome::Done);
  EXPECT_FALSE(reply.sent);
  EXPECT_EQ(app.take_sent_signals(), signals_of(CodeList::CMD_TV_POWER_TOGGLE[0]))
      << "a fresh store's model is 1";
  EXPECT_EQ(app.take_toasts(), std::vector<std::string>{"IR Sensor NOT AVAILABLE "});
  EXPECT_EQ(app.take_vibrations(), 1u);
  EXPECT_EQ(app.take_ad_requests(), std::vector<AdRequest>{kInterstitial});
}

}  // namespace
}  // namespace tvremote::testing_support
