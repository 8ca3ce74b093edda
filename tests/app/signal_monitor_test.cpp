/*
 * Checks how signals handed to an emitter become numbered records, and how a record becomes JSON
 * text. MonitoredEmitter::wrap takes a factory, a log and a monitor and returns an emitter; the
 * tests send through it and read the result back from the monitor. Scripted emitters replace the
 * hardware, so success and refusal can be chosen. The test of the stored text skips the emitter
 * and records straight into the monitor.
 */
#include "app/signal_monitor.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/monitored_emitter.hpp"
#include "app/signal_record_json.hpp"
#include "ir/code_list.hpp"
#include "ir/pronto.hpp"
#include "runtime/engine/engine_test_support.hpp"

namespace tvremote {
namespace {

using engine_test::RecordingLog;

// Takes or refuses every signal, refusing the way a real emitter does: with its reason, which
// it also logs.
class ScriptedEmitter final : public IrEmitter {
 public:
  ScriptedEmitter(Log& log, bool takes) : log_(log), takes_(takes) {}
  Expected<bool> send(const IrSignal&) override {
    if (takes_) return true;
    // The same text is logged and returned, so a test can look for it both in the log and in the
    // record's failure.
    const Error refused{"IR transmitter /dev/lirc0: cannot open: the device is missing"};
    log_.error(refused.message);
    return refused;
  }
  std::string description() const override { return "scripted"; }

 private:
  // Only a reference, so the log must outlive the emitter.
  Log& log_;
  bool takes_;
};

// The emitter logs to whatever log the factory is handed when it is called. The flag is captured
// by value because the factory outlives this call.
MonitoredEmitter::InnerFactory scripted(bool takes) {
  return [takes](Log& log) { return std::make_unique<ScriptedEmitter>(log, takes); };
}

// Index 1 is the second code of the key, that of model 2, which the JSON test below relies on.
IrSignal volume_up() {
  return *pronto_to_signal(CodeList::CMD_TV_VOLUME_UP[1]);
}

TEST(SignalMonitorTest, EachSignalIsRecordedWithItsOutcomeAndTheEmittersReason) {
  RecordingLog log;
  SignalMonitor monitor;
  std::vector<std::uint64_t> told;
  monitor.set_on_record([&told](const SignalRecord& record) { told.push_back(record.seq); });
  // Both emitters share one monitor, so their records are numbered in one sequence: 1 for the
  // first, 2 for the second.
  auto taking = MonitoredEmitter::wrap(scripted(true), log, monitor);
  auto refusing = MonitoredEmitter::wrap(scripted(false), log, monitor);
  EXPECT_TRUE(taking->send(volume_up()));
  EXPECT_FALSE(refusing->send(volume_up()));

  const std::vector<SignalRecord> records = monitor.since(0);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[0].sent);
  EXPECT_EQ(records[0].failure, "");
  EXPECT_FALSE(records[1].sent);
  EXPECT_EQ(records[1].failure, "IR transmitter /dev/lirc0: cannot open: the device is missing");
  EXPECT_TRUE(log.has_error_containing("cannot open")) << "the reason still reaches the log";
  EXPECT_EQ(told, (std::vector<std::uint64_t>{1, 2}));
  // since leaves out the number it is given: since(0) returned both records, since(1) returns only
  // number 2.
  EXPECT_EQ(monitor.since(1).size(), 1u);
}

TEST(SignalMonitorTest, OnlyTheLatestSignalsAreKept) {
  RecordingLog log;
  SignalMonitor monitor;
  auto emitter = MonitoredEmitter::wrap(scripted(true), log, monitor);
  // Seven more than are kept push out numbers 1 to 7, so the oldest one left is 8.
  for (std::size_t i = 0; i < kMonitoredSignals + 7; ++i) emitter->send(volume_up());
  const std::vector<SignalRecord> kept = monitor.since(0);
  ASSERT_EQ(kept.size(), kMonitoredSignals);
  EXPECT_EQ(kept.front().seq, 8u);
  EXPECT_EQ(kept.back().seq, monitor.last_seq());
}

TEST(SignalMonitorTest, ARecordNamesTheKeysThatSendItAndWhatItCarries) {
  SignalRecord record;
  record.seq = 4;
  record.signal = volume_up();
  record.sent = true;
  const nlohmann::json json = nlohmann::json::parse(signal_record_json(record));
  EXPECT_EQ(json.at("decoded"), "samsung32 device=07 command=07");
  // Model 1 carries the same frame with other timing: only the exact entry sends this signal.
  EXPECT_EQ(json.at("keys"), nlohmann::json::parse(R"([{"key":"CMD_TV_VOLUME_UP","model":2}])"));
  EXPECT_EQ(json.at("carrier_hz"), record.signal.carrier_hz);
  EXPECT_EQ(json.at("failure"), nullptr);
  EXPECT_GT(json.at("duration_ms").get<double>(), 50.0);
  EXPECT_EQ(json.at("once").get<std::vector<std::uint32_t>>(), record.signal.once);
  EXPECT_EQ(json.at("repeat").get<std::vector<std::uint32_t>>(), record.signal.repeat);

  // One pulse of 9000 and a space of 4500 microseconds, fitting no key and no protocol. Its
  // duration is 9.0 ms and not 13.5, as the space at the end is left out.
  record.signal = IrSignal{38000, {9000, 4500}, {}};
  record.sent = false;
  record.failure = "no device";
  const nlohmann::json odd = nlohmann::json::parse(signal_record_json(record));
  EXPECT_EQ(odd.at("keys"), nlohmann::json::array());
  EXPECT_EQ(odd.at("repeat"), nlohmann::json::array());
  EXPECT_EQ(odd.at("decoded"), nullptr);
  EXPECT_EQ(odd.at("failure"), "no device");
  EXPECT_DOUBLE_EQ(odd.at("duration_ms").get<double>(), 9.0) << "the trailing space is no air time";
}

// The monitor writes each signal's part of the text once and reuses it; every record's text must
// still be exactly what the JSON library writes for its values, signal sent again or not.
TEST(SignalMonitorTest, ARecordsTextIsTheJsonLibrarysOwnWhetherItsSignalIsNewOrNot) {
  // Leaves seq alone, since the monitor assigns it, and uses a fixed time so that the expected
  // text does not depend on the clock.
  const auto record_of = [](IrSignal signal, bool sent, std::string failure, bool received) {
    SignalRecord record;
    record.time =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1'766'000'123'456));
    record.signal = std::move(signal);
    record.sent = sent;
    record.failure = std::move(failure);
    record.received = received;
    return record;
  };
  const IrSignal odd{36000, {9000, 4500, 560}, {560, 2000}};
  // The same signal comes with different outcomes and reasons, so a reused part must not bring
  // along anything from an earlier record. The reasons hold quotes, a newline, a control character
  // and a byte that is not valid UTF-8.
  const std::vector<SignalRecord> cases = {
      record_of(volume_up(), true, "", false),
      record_of(volume_up(), false, "a \"quoted\"\nreason\x01", false),
      record_of(volume_up(), false, "bad \xff byte", false),
      record_of(volume_up(), false, "", true),
      record_of(odd, false, "no device", false),
      record_of(odd, false, "", true),
  };
  SignalMonitor monitor;
  std::vector<SignalRecord> recorded;
  // In the second round every signal has been seen before. That makes 12 records, and the monitor
  // must keep them all for the size check below.
  for (int round = 0; round < 2; ++round) {
    for (const SignalRecord& record : cases) {
      monitor.record(record);
      recorded.push_back(record);
      // The copy gets the number the monitor has just given, or its text would differ in seq.
      recorded.back().seq = monitor.last_seq();
    }
  }
  const SignalLog events = monitor.events();
  ASSERT_EQ(events->size(), recorded.size());
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    const std::string& text = *(*events)[i].json;
    EXPECT_EQ(text, signal_record_json(recorded[i])) << "record " << i;
    // Parsing and writing again must change nothing. ordered_json keeps the order of the members,
    // and the replace handler keeps dump from throwing on invalid UTF-8.
    EXPECT_EQ(text, nlohmann::ordered_json::parse(text).dump(
                        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
        << "record " << i;
  }
}

// A run without a transmitter still shows what each key would have sent.
TEST(SignalMonitorTest, WithoutAnEmitterEachPressIsRecordedAsNotSent) {
  RecordingLog log;
  SignalMonitor monitor;
  // No factory at all gives no emitter, while a factory that returns nothing still gives one that
  // records and refuses.
  EXPECT_EQ(MonitoredEmitter::wrap(nullptr, log, monitor), nullptr);
  auto none =
      MonitoredEmitter::wrap([](Log&) { return std::unique_ptr<IrEmitter>(); }, log, monitor);
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(none->send(volume_up()));
  const std::vector<SignalRecord> records = monitor.since(0);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0].sent);
  EXPECT_EQ(records[0].signal, volume_up());
  EXPECT_EQ(records[0].failure,
            "IR emitter: there is none (--ir none, or no transmitter was found)");
  EXPECT_TRUE(log.has_error_containing("IR emitter: there is none"));
}

}  // namespace
}  // namespace tvremote
