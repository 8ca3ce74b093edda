#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "ir/code_list.hpp"
#include "ir/pronto.hpp"
#include "runtime/emitters/capture_emitter.hpp"
#include "runtime/engine/engine_test_support.hpp"
#include "runtime/java/java_stand_ins.hpp"

namespace tvremote {
namespace {

using engine_test::RecordingLog;
using namespace std::chrono_literals;

constexpr auto kWatchdog = 10s;

// An emitter that keeps what it was given and answers as told.
class RecordingEmitter : public IrEmitter {
 public:
  explicit RecordingEmitter(bool accepts) : accepts_(accepts) {}
  Expected<bool> send(const IrSignal& signal) override {
    // Kept before the answer is chosen, so a refused signal is counted too.
    signals.push_back(signal);
    if (!accepts_) return Error{"the recording emitter refuses the signal"};
    return true;
  }
  std::string description() const override { return "recording"; }
  std::vector<IrSignal> signals;

 private:
  bool accepts_;
};

// The assembled stand-ins, as the app's engine gets them, with the plugin object made.
class IrPluginTest : public ::testing::Test {
 protected:
  void start(std::unique_ptr<IrEmitter> emitter) {
    stand_ins_ =
        std::make_unique<JavaStandIns>(log_, toasts_, std::move(emitter), pronto_to_signal);
    JavaBridge& java = stand_ins_->bridge();
    plugin_class_ = java.find_class("com.custom.ombraplugin.PluginInstance");
    plugin_ = java.construct(plugin_class_, {});
  }
  void receive_activity() {
    JavaBridge& java = stand_ins_->bridge();
    const JavaValue activity =
        java.get_static_field(java.find_class("com.ombra.player.OmbraPlayer"), "currentActivity");
    java.call_static(plugin_class_, "receiveOmbraActivity", {activity});
  }
  bool send(std::string code) {
    return java_cast<bool>(
        stand_ins_->bridge().call(plugin_, "sendTheIrSignal", {std::move(code)}));
  }

  RecordingLog log_;
  ToastLayer toasts_;
  std::unique_ptr<JavaStandIns> stand_ins_;
  JavaClassRef plugin_class_;
  JavaRef plugin_;
};

TEST_F(IrPluginTest, SendsTheParsedCodeAndReportsWhatTheEmitterSays) {
  for (const bool accepts : {true, false}) {
    auto emitter = std::make_unique<RecordingEmitter>(accepts);
    // Taken before the move: ownership passes on but the object stays where it is, so the signals
    // can still be read.
    RecordingEmitter& recorded = *emitter;
    start(std::move(emitter));
    // Carrier word 0x006D, one once pair and one repeat pair.
    EXPECT_EQ(send("0000 006D 0001 0001 0010 0020 0030 0040"), accepts);
    ASSERT_EQ(recorded.signals.size(), 1u);
    // The third and fourth words count pairs, and a pair is two durations: 0010 0020 for once,
    // 0030 0040 for repeat.
    EXPECT_EQ(recorded.signals[0].once.size(), 2u);
    EXPECT_EQ(recorded.signals[0].repeat.size(), 2u);
  }
}

TEST_F(IrPluginTest, ModelTwoVolumeUpReachesTheCaptureAsOneTransmission) {
  std::ostringstream capture;
  start(std::make_unique<CaptureEmitter>(capture, log_));

  ASSERT_TRUE(send(std::string(CodeList::CMD_TV_VOLUME_UP[1])));

  // The line count below covers the whole capture, so a second transmission would push it past 69.
  const std::string text = capture.str();
  EXPECT_NE(text.find("carrier 38029\n"), std::string::npos) << text;
  // 34 pairs less the final space.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 67);
}

TEST_F(IrPluginTest, MalformedCodeOrNoEmitterIsFalseWithTheReasonLogged) {
  start(std::make_unique<RecordingEmitter>(true));
  // Three words, one short of the four that head a Pronto code.
  EXPECT_FALSE(send("0000 006D 0001"));
  EXPECT_TRUE(log_.has_error_containing("IR plugin: not sent, the Pronto code is malformed: "));

  start(nullptr);
  EXPECT_FALSE(send(std::string(CodeList::CMD_TV_VOLUME_UP[0])));
  EXPECT_TRUE(log_.has_error_containing("IR plugin: not sent, there is no IR emitter"));
}

TEST_F(IrPluginTest, InitializeLogsWhereSignalsGo) {
  start(std::make_unique<RecordingEmitter>(true));
  stand_ins_->bridge().call(plugin_, "initializeTheIrManagerOmbra", {});
  start(nullptr);
  stand_ins_->bridge().call(plugin_, "initializeTheIrManagerOmbra", {});

  EXPECT_EQ(log_.lines(), (std::vector<std::string>{"info: IR plugin: signals go to recording",
                                                    "info: IR plugin: no IR emitter, sends fail"}));
}

TEST_F(IrPluginTest, AddIsExactOrThrowsLikeMathAddExact) {
  start(nullptr);
  JavaBridge& java = stand_ins_->bridge();
  EXPECT_EQ(java_cast<std::int32_t>(java.call(plugin_, "Add", {std::int32_t{60}, std::int32_t{9}})),
            69);
  EXPECT_EQ(java_cast<std::int32_t>(java.call(plugin_, "Add", {INT32_MIN, std::int32_t{-0}})),
            INT32_MIN);
  // 2147483647 + 1 does not fit in 32 bits, so it must throw and not wrap round to INT32_MIN.
  EXPECT_THROW(java.call(plugin_, "Add", {INT32_MAX, std::int32_t{1}}), JavaException);
  EXPECT_THROW(java.call(plugin_, "Add", {INT32_MIN, std::int32_t{-1}}), JavaException);
}

TEST_F(IrPluginTest, ToastIsShortAndShownThroughTheReceivedActivity) {
  start(nullptr);
  // No activity has been received yet, so there is nothing to show the toast through.
  EXPECT_THROW(stand_ins_->bridge().call(plugin_, "Toast", {std::string("early")}), JavaException);

  receive_activity();
  stand_ins_->bridge().call(plugin_, "Toast", {std::string("IR Sensor NOT AVAILABLE ")});
  // The toast is shown on the UI thread, so that must be idle before the list is read.
  ASSERT_TRUE(stand_ins_->ui_thread().wait_idle(kWatchdog));

  const std::vector<ShownToast> shown = toasts_.recent();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "IR Sensor NOT AVAILABLE ");
  EXPECT_EQ(shown[0].duration_seconds, kShortToastSeconds);
}

}  // namespace
}  // namespace tvremote
