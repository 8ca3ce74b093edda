#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ir/bridge_fixture.hpp"
#include "ir/native_android_fun.hpp"
#include "runtime/java/android_activity.hpp"
#include "runtime/java/android_toast_class.hpp"
#include "runtime/java/android_ui_thread.hpp"
#include "runtime/java/toast_layer.hpp"

namespace tvremote::bridge_test {
namespace {

using namespace std::chrono_literals;

// Only an upper limit for a stuck UI thread; a passing test does not wait this long.
constexpr auto kWatchdog = 10s;

// Which of the Android classes the bridge offers the helper.
struct Android {
  bool player_class = true;
  // When false, currentActivity still exists but holds null, unlike player_class = false, where
  // the class itself is missing.
  bool activity = true;
  bool activity_runs_tasks = true;
  bool toast_class = true;
};

// The helper on an engine whose bridge has the real stand-ins, less what `android` leaves out.
class ToastHelperRig {
 public:
  // The UI thread takes the rig's log, so rig_ has to be declared, and thus built, before
  // ui_thread_.
  explicit ToastHelperRig(Android android) : ui_thread_(rig_.log) {
    JavaRef activity;
    if (android.activity) {
      activity = android.activity_runs_tasks ? make_android_activity(java_, ui_thread_)
                                             : std::make_shared<StandInObject>("test.Activity");
    }
    if (android.player_class) {
      java_.register_class("com.ombra.player.OmbraPlayer")
          .add_static_field("currentActivity", [activity] { return JavaValue(activity); });
    }
    if (android.toast_class) register_android_toast_class(java_, ui_thread_, toasts);
    // The engine is given its bridge when start() constructs it, so this has to come first.
    rig_.use_java(java_);
    rig_.start([](SceneObject& services) { services.add_component<NativeAndroidFun>(); });
  }

  // Shows the toast and waits until the UI thread has run what it was handed.
  void show(const std::string& message) {
    NativeAndroidFun::Instance->_ShowAndroidToastMessage(message);
    // A failed ASSERT leaves only show(); the calling test is marked as failed but runs on.
    ASSERT_TRUE(ui_thread_.wait_idle(kWatchdog));
  }
  std::vector<std::string> log_lines() const { return rig_.log.lines(); }

  // Declared first and so destroyed last: the toast class on the bridge is registered with this
  // layer.
  ToastLayer toasts;

 private:
  // Declared before rig_ because the rig keeps a pointer to this bridge and must go first.
  RuntimeJavaBridge java_;
  BridgeRig rig_;
  AndroidUiThread ui_thread_;  // after the rig: it stops before the engine and the bridge go
};

TEST(BridgeToastHelperTest, ShowsTheMessageUnchangedAsAShortToast) {
  ToastHelperRig helper({});
  // Long enough to show that the text is not cut short.
  const std::string long_text(500, 'x');
  helper.show("Using Test Ad Units ");
  helper.show("More Fatures Unlocked 😊");
  helper.show(long_text);

  const std::vector<ShownToast> shown = helper.toasts.recent();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "Using Test Ad Units ");
  EXPECT_EQ(shown[1].text, "More Fatures Unlocked 😊");
  EXPECT_EQ(shown[2].text, long_text);
  for (const ShownToast& toast : shown) EXPECT_EQ(toast.duration_seconds, kShortToastSeconds);
  EXPECT_TRUE(helper.log_lines().empty());
}

TEST(BridgeToastHelperTest, WithoutAnActivityNothingHappensAndNothingIsLogged) {
  // A null activity is a quiet case, unlike the missing classes in the next test, which log an
  // error.
  ToastHelperRig helper({.activity = false});
  helper.show("No Update Available");
  EXPECT_TRUE(helper.toasts.recent().empty());
  EXPECT_TRUE(helper.log_lines().empty());
}

TEST(BridgeToastHelperTest, FailureToReachAndroidLogsTheExactMessageAndReturns) {
  struct Case {
    const char* what;
    Android android;
  };
  // Each row switches off one part and leaves the others at true, so the logged error comes from
  // that part alone.
  const Case cases[] = {
      {"no player class", {.player_class = false}},
      {"no toast class", {.toast_class = false}},
      {"activity without runOnUiThread", {.activity_runs_tasks = false}},
  };
  for (const Case& c : cases) {
    ToastHelperRig helper(c.android);
    // Called directly and not through the engine, so an exception that escaped the helper would
    // fail the test here.
    helper.show("Using Test Ad Units ");
    EXPECT_TRUE(helper.toasts.recent().empty()) << c.what;
    EXPECT_EQ(helper.log_lines(),
              (std::vector<std::string>{"error: unable to show Toast : Using Test Ad Units "}))
        << c.what;
  }
}

TEST(BridgeToastHelperTest, SecondHelperDoesNotReplaceInstance) {
  BridgeRig rig;
  NativeAndroidFun* first = nullptr;
  rig.start([&first](SceneObject& services) {
    first = &services.add_component<NativeAndroidFun>();
    services.add_child("secondHelper").add_component<NativeAndroidFun>();
  });
  EXPECT_EQ(NativeAndroidFun::Instance, first);
}

}  // namespace
}  // namespace tvremote::bridge_test
