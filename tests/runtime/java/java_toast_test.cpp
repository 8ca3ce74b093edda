/*
 * Checks Android toasts end to end: a caller posts a Runnable through the activity, the UI thread
 * runs makeText and show, and the toast lands in a ToastLayer. The fixture wires bridge, UI thread
 * and layer together around a clock the test sets by hand. Work on the UI thread is asynchronous,
 * so wait_idle must return before a test reads the results. Separate tests cover the layer's
 * history and expiry and the thread's shutdown.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "runtime/engine/engine_test_support.hpp"
#include "runtime/java/android_activity.hpp"
#include "runtime/java/android_toast_class.hpp"
#include "runtime/java/android_ui_thread.hpp"
#include "runtime/java/toast_layer.hpp"

namespace tvremote {
namespace {

using engine_test::RecordingLog;
using namespace std::chrono_literals;

// Watchdog for every wait on the UI thread: a task that never finishes fails the test.
constexpr auto kWatchdog = 10s;

class AndroidToastTest : public ::testing::Test {
 protected:
  AndroidToastTest() : toasts_([this] { return now_.load(); }), ui_thread_(log_) {
    register_android_toast_class(bridge_, ui_thread_, toasts_);
    activity_ = make_android_activity(bridge_, ui_thread_);
    toast_class_ = bridge_.find_class("android.widget.Toast");
  }

  // What an Android caller off the UI thread does: post the toast through the activity.
  void show_from_main_thread(std::string text, std::int32_t duration) {
    // Text and duration are copied into the task, because it runs on another thread.
    JavaRef task = bridge_.make_runnable([this, text, duration] {
      const JavaValue toast =
          bridge_.call_static(toast_class_, "makeText", {activity_, text, duration});
      bridge_.call(java_cast<JavaRef>(toast), "show", {});
    });
    bridge_.call(activity_, "runOnUiThread", {task});
    // Makes the helper synchronous: when it returns, the toast is in the layer or its failure is
    // in the log.
    ASSERT_TRUE(ui_thread_.wait_idle(kWatchdog));
  }

  // Atomic because the test sets it while the layer reads it on the UI thread.
  std::atomic<double> now_{100.0};
  RecordingLog log_;
  ToastLayer toasts_;
  RuntimeJavaBridge bridge_;
  // Declared after the log, layer and bridge so that it is destroyed before them. Its destructor
  // still runs queued tasks, and those use all three.
  AndroidUiThread ui_thread_;
  JavaRef activity_;
  JavaClassRef toast_class_;
};

TEST_F(AndroidToastTest, ToastShownOnTheUiThreadKeepsItsTextAndLength) {
  show_from_main_thread("Using Test Ad Units ", 0);
  // Moves the clock between the toasts so that each must carry its own time, 100.0 and then 101.5.
  now_ = 101.5;
  show_from_main_thread("More Fatures Unlocked 😊", 1);

  EXPECT_EQ(toasts_.recent(),
            (std::vector<ShownToast>{{1, "Using Test Ad Units ", 2.0f, 100.0},
                                     {2, "More Fatures Unlocked 😊", 3.5f, 101.5}}));
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(AndroidToastTest, LengthConstantsAreAndroids) {
  EXPECT_EQ(java_cast<std::int32_t>(bridge_.get_static_field(toast_class_, "LENGTH_SHORT")), 0);
  EXPECT_EQ(java_cast<std::int32_t>(bridge_.get_static_field(toast_class_, "LENGTH_LONG")), 1);
}

TEST_F(AndroidToastTest, ToastOffTheUiThreadThrowsAsOnAndroid) {
  // The test thread is not the UI thread, so makeText itself throws and nothing reaches the layer.
  EXPECT_THROW(bridge_.call_static(toast_class_, "makeText", {activity_, std::string("x"), 0}),
               JavaException);
  EXPECT_TRUE(toasts_.recent().empty());
}

TEST_F(AndroidToastTest, FailureInAUiTaskIsLoggedAndTheThreadGoesOn) {
  // 7 is neither length, so the task throws on the UI thread. The error ends up in the log, and
  // the next task runs as usual.
  show_from_main_thread("bad length", 7);
  show_from_main_thread("fine", 0);

  EXPECT_TRUE(log_.has_error_containing(
      "Toast duration 7 is neither LENGTH_SHORT (0) nor LENGTH_LONG (1)"));
  ASSERT_EQ(toasts_.recent().size(), 1u);
  EXPECT_EQ(toasts_.recent()[0].text, "fine");
}

TEST_F(AndroidToastTest, RunOnUiThreadRunsTasksInOrderOnThatThread) {
  std::vector<int> order;
  std::atomic<bool> all_on_ui_thread = true;
  for (int i = 0; i < 5; ++i) {
    // i is captured by value since the loop moves on before the task runs; the locals captured by
    // reference stay alive until wait_idle below. order needs no lock, as it is read only after
    // that wait.
    bridge_.call(activity_, "runOnUiThread", {bridge_.make_runnable([&, i] {
                   order.push_back(i);
                   if (!ui_thread_.is_current()) all_on_ui_thread = false;
                 })});
  }
  ASSERT_TRUE(ui_thread_.wait_idle(kWatchdog));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(all_on_ui_thread);
  // A null Runnable is refused in the call itself, on the calling thread, and is not left to fail
  // later in the queue.
  EXPECT_THROW(bridge_.call(activity_, "runOnUiThread", {JavaRef()}), JavaException);
}

TEST(ToastLayerTest, KeepsTheNewestToastsAndTellsOfEachChange) {
  double now = 0;
  int changes = 0;
  ToastLayer toasts([&now] { return now; });
  toasts.set_on_change([&changes] { ++changes; });
  // Ids count from 1 and three toasts more than the limit are shown, so 1 to 3 drop out and 4 is
  // the oldest kept, whatever the limit is. Dropping one does not count as a further change.
  for (std::size_t i = 1; i <= ToastLayer::kKeptToasts + 3; ++i) {
    now = static_cast<double>(i);
    toasts.show("toast " + std::to_string(i), ToastLength::Short);
  }

  const std::vector<ShownToast> recent = toasts.recent();
  ASSERT_EQ(recent.size(), ToastLayer::kKeptToasts);
  EXPECT_EQ(recent.front().id, 4u);
  EXPECT_EQ(recent.back().text, "toast " + std::to_string(ToastLayer::kKeptToasts + 3));
  EXPECT_EQ(changes, static_cast<int>(ToastLayer::kKeptToasts + 3));
}

TEST(ToastLayerTest, ShowingHoldsToastsUntilTheirDurationRunsOut) {
  double now = 10;
  ToastLayer toasts([&now] { return now; });
  toasts.show("short", ToastLength::Short);
  toasts.show("long", ToastLength::Long);

  now = 11.9;
  EXPECT_EQ(toasts.showing().size(), 2u);
  // Shown at 10 for 2 s, the short toast is already gone at exactly 12.0: the end of the duration
  // is exclusive. The long one lasts 3.5 s, to 13.5.
  now = 12.0;
  ASSERT_EQ(toasts.showing().size(), 1u);
  EXPECT_EQ(toasts.showing()[0].text, "long");
  now = 13.5;
  EXPECT_TRUE(toasts.showing().empty());
}

TEST(AndroidUiThreadTest, DestructionRunsWhatIsStillQueued) {
  RecordingLog log;
  // Lives outside the block so that it outlasts the thread. Nothing waits for the tasks, so
  // reaching 100 depends on the destructor finishing the queue.
  std::atomic<int> runs = 0;
  {
    AndroidUiThread ui_thread(log);
    for (int i = 0; i < 100; ++i) ui_thread.post([&runs] { ++runs; });
  }
  EXPECT_EQ(runs, 100);
}

}  // namespace
}  // namespace tvremote
