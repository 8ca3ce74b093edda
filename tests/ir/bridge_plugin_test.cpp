/*
 * Checks what the Java plugin bridge does at start-up, on a send, on failure and at the end of a
 * run. A test sets up a BridgeRig by registering the Java classes and setting the script and
 * store, then starts it, which creates the bridge and runs a frame, and then reaches the bridge
 * through PluginMyCustom::Instance. Vibrations, Java calls and ad requests land in one list, so a
 * single comparison covers both content and order. take_events() also empties that list, which is
 * how tests drop the start-up calls before the step they examine.
 */
#include <gtest/gtest.h>

#include <string>

#include "ir/bridge_fixture.hpp"
#include "ir/plugin_my_custom.hpp"

namespace tvremote::bridge_test {
namespace {

// The scripted plugin records this text without parsing it, so the tests show only that it arrives
// unchanged.
constexpr const char* kCode = "0000 006D 0000 0001 0010 0020";

void add_bridge(SceneObject& services) {
  services.add_component<PluginMyCustom>();
}

TEST(BridgePluginTest, StartUpMakesThePluginHandsItTheActivityAndKeepsTheObject) {
  BridgeRig rig;
  rig.add_player_class();
  rig.add_scripted_plugin();
  rig.start(add_bridge);

  EXPECT_EQ(rig.take_events(), (Events{"new PluginInstance", "receiveOmbraActivity(test.Activity)",
                                       "initializeTheIrManagerOmbra()"}));
  PluginMyCustom& bridge = *PluginMyCustom::Instance;
  EXPECT_EQ(bridge.ombraClass->name(), "com.ombra.player.OmbraPlayer");
  EXPECT_EQ(bridge.ombraActivity->class_name(), "test.Activity");
  EXPECT_TRUE(bridge.object().kept_across_scenes());

  // "other" is an empty scene, so a bridge that is still Instance afterwards, at the same address,
  // was kept and not created again.
  rig.engine().load_scene("other");
  rig.frame();
  EXPECT_EQ(PluginMyCustom::Instance, &bridge);
  EXPECT_TRUE(rig.log.lines().empty());
}

TEST(BridgePluginTest, SendVibratesPerSettingSendsTellsOfFailureOnlyWhenAskedThenRequestsAnAd) {
  struct Case {
    const char* what;
    int haptic;  // -1: never stored
    bool sent;
    bool show_message;
    Events expected;
  };
  const std::string send = std::string("sendTheIrSignal(") + kCode + ")";
  // A vibration is expected for a stored 1 or no stored value, but not for 0 or 2. The toast needs
  // both a false result and show_message, and the ad request comes last in each row.
  const Case cases[] = {
      {"haptic never stored", -1, true, true, {"vibrate", send, "interstitial(0)"}},
      {"haptic 1", 1, true, false, {"vibrate", send, "interstitial(0)"}},
      {"haptic 0", 0, true, true, {send, "interstitial(0)"}},
      {"haptic 2 is not on", 2, true, true, {send, "interstitial(0)"}},
      {"failure shown",
       1,
       false,
       true,
       {"vibrate", send, "Toast(IR Sensor NOT AVAILABLE )", "interstitial(0)"}},
      {"failure not shown", 0, false, false, {send, "interstitial(0)"}},
  };
  for (const Case& c : cases) {
    BridgeRig rig;
    rig.add_player_class();
    rig.add_scripted_plugin();
    rig.script.send_result = c.sent;
    // Stored before start(), so the value is there when the components are created; -1 leaves the
    // key absent, which differs from storing 0.
    if (c.haptic >= 0) rig.store.set_int("SettingHapticPref", c.haptic);
    rig.start(add_bridge);
    rig.take_events();

    PluginMyCustom::Instance->sendTheIrCode(kCode, c.show_message);

    EXPECT_EQ(rig.take_events(), c.expected) << c.what;
    // The event shows only the request's type; this also checks its kind and other fields, and
    // that there is exactly one.
    EXPECT_EQ(GoogleAdmobAdMy::Instance->requests(),
              (std::deque<AdRequest>{{AdRequestKind::Interstitial, 0, "", 0}}))
        << c.what;
  }
}

TEST(BridgePluginTest, WithoutAPluginObjectSendStillVibratesAndRequestsAnAdAndTheRestDoNothing) {
  // Two ways to end up without a plugin object: its class is not registered, or its constructor
  // throws.
  for (const bool constructor_throws : {false, true}) {
    BridgeRig rig;
    rig.add_player_class();
    if (constructor_throws) {
      rig.add_scripted_plugin();
      rig.script.constructor_throws = true;
    }
    rig.start(add_bridge);
    EXPECT_EQ(rig.log.lines(), (std::vector<std::string>{"error: Plugin initialization error"}));

    PluginMyCustom& bridge = *PluginMyCustom::Instance;
    EXPECT_EQ(bridge._pluginInstance, nullptr);
    bridge.sendTheIrCode(kCode, true);
    bridge.Toast("hello");
    bridge.initializeTheIrSenseor();
    bridge.Add();

    // Nothing needs dropping first: the scripted constructor throws before it notes an event, so
    // start-up leaves the list empty.
    EXPECT_EQ(rig.take_events(), (Events{"vibrate", "interstitial(0)"}));
    EXPECT_EQ(rig.log.lines().size(), 1u);
  }
}

TEST(BridgePluginTest, FailingJavaSendEndsTheOperationBeforeTheAdRequest) {
  BridgeRig rig;
  rig.add_player_class();
  rig.add_scripted_plugin();
  rig.script.send_throws = true;
  rig.start(add_bridge);
  rig.take_events();

  // Posted to the engine, which logs an escaping exception; a direct call would throw it into the
  // test.
  rig.run_on_main_thread([] { PluginMyCustom::Instance->sendTheIrCode(kCode, true); });

  // The fixture notes the send before it throws, so the failed call is still listed, with no toast
  // after it.
  EXPECT_EQ(rig.take_events(), (Events{"vibrate", std::string("sendTheIrSignal(") + kCode + ")"}));
  EXPECT_TRUE(rig.log.has_error_containing("java.lang.IllegalStateException: IR busy"));
  EXPECT_EQ(GoogleAdmobAdMy::Instance->request_count(), 0u);
}

TEST(BridgePluginTest, ToastAndAddGoThroughThePlugin) {
  BridgeRig rig;
  rig.add_player_class();
  rig.add_scripted_plugin();
  rig.start(add_bridge);
  rig.take_events();

  PluginMyCustom::Instance->Toast("Remote 7 Model 2 Selected ");
  PluginMyCustom::Instance->Add();

  // The scripted Add returns the sum of its arguments, 60 + 9 = 69, which is the number in the log
  // line below.
  EXPECT_EQ(rig.take_events(), (Events{"Toast(Remote 7 Model 2 Selected )", "Add(60, 9)"}));
  EXPECT_EQ(rig.log.lines(),
            (std::vector<std::string>{"info: log from the ombra add function native plugin : 69"}));
}

TEST(BridgePluginTest, SecondBridgeMakesItsOwnPluginButDoesNotReplaceInstance) {
  BridgeRig rig;
  rig.add_player_class();
  rig.add_scripted_plugin();
  PluginMyCustom* first = nullptr;
  PluginMyCustom* second = nullptr;
  rig.start([&](SceneObject& services) {
    first = &services.add_component<PluginMyCustom>();
    second = &services.parent()->add_child("secondBridge").add_component<PluginMyCustom>();
  });

  EXPECT_EQ(PluginMyCustom::Instance, first);
  EXPECT_NE(second->_pluginInstance, nullptr);
  // The scripted constructor makes a new object on each call, so different pointers mean that each
  // bridge constructed its own.
  EXPECT_NE(second->_pluginInstance, first->_pluginInstance);
  EXPECT_TRUE(second->object().kept_across_scenes());
}

TEST(BridgePluginTest, InstanceIsClearedWhenTheRunEnds) {
  {
    BridgeRig rig;
    rig.add_player_class();
    // No plugin class is registered here, so Instance is set even when making the plugin fails.
    rig.start(add_bridge);
    ASSERT_NE(PluginMyCustom::Instance, nullptr);
    ASSERT_EQ(AdEntryPoints::Instance, GoogleAdmobAdMy::Instance);
  }
  EXPECT_EQ(PluginMyCustom::Instance, nullptr);
  EXPECT_EQ(GoogleAdmobAdMy::Instance, nullptr);
  EXPECT_EQ(AdEntryPoints::Instance, nullptr);
}

}  // namespace
}  // namespace tvremote::bridge_test
