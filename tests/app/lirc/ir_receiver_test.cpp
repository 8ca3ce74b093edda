#include "app/lirc/ir_receiver.hpp"

#include <gtest/gtest.h>
#include <linux/lirc.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "fakes/standin_lirc_device.hpp"
#include "ir/ir_decode.hpp"
#include "runtime/os/os_test_support.hpp"
#include "support/jittered_recording.hpp"

namespace tvremote {
namespace {

using testing::TempDir;
using testing_support::entry_carried_by;
using testing_support::jittered_durations;
using testing_support::jittered_recording;
using testing_support::RecordingForm;

// An upper bound for one wait, not a delay: a wait returns as soon as its items are there.
constexpr std::chrono::seconds kWatchdog{10};

// Whatever another thread hands over, waited for under the watchdog.
template <class T>
class Inbox {
 public:
  void put(T item) {
    {
      std::lock_guard lock(mutex_);
      items_.push_back(std::move(item));
    }
    // Notified after the lock is released, so that the woken thread can take the mutex at once.
    arrived_.notify_all();
  }
  // The first `count` items; fewer when the watchdog ran out.
  std::vector<T> wait_for(std::size_t count) {
    // The list is copied under the lock and nothing is removed, so `count` is a total since the
    // start: after wait_for(2), the next signal is awaited with wait_for(3).
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, kWatchdog, [&] { return items_.size() >= count; });
    return items_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<T> items_;
};

// Puts the level in front of each line, so that a test can tell an error from an info by the text
// alone.
class InboxLog final : public Log {
 public:
  void info(std::string_view line) override { lines.put("info: " + std::string(line)); }
  void error(std::string_view line) override { lines.put("error: " + std::string(line)); }
  // Waits until a line holds `part`.
  bool saw(std::string_view part) {
    for (std::size_t count = 1;; ++count) {
      const std::vector<std::string> seen = lines.wait_for(count);
      if (seen.size() < count) return false;
      if (seen.back().find(part) != std::string::npos) return true;
    }
  }
  Inbox<std::string> lines;
};

// Compares signals by their meaning, since jittered durations never have to match to the
// microsecond. A signal that does not decode fails the test and gives an empty frame, so the
// checks after it still run.
IrFrame frame_of(const RecordedSignal& signal) {
  const Expected<IrFrame> frame =
      decode_ir_signal(IrSignal{signal.carrier_hz, signal.durations, {}});
  EXPECT_TRUE(frame) << frame.error();
  return frame ? *frame : IrFrame{};
}

std::unique_ptr<IrReceiver> receive(const ReceiverSetting& setting, Log& log,
                                    LircSystemCalls& calls, Inbox<RecordedSignal>& heard) {
  Expected<std::unique_ptr<ReceiveSource>> source = open_receive_source(setting, log, calls);
  EXPECT_TRUE(source) << source.error();
  if (!source) return nullptr;
  // The callback keeps a reference to `heard`, so the inbox has to outlive the receiver. The tests
  // declare it first, which destroys it last.
  return std::make_unique<IrReceiver>(
      std::move(source.value()), [&heard](RecordedSignal signal, SignalEnd) { heard.put(signal); });
}

std::vector<std::uint32_t> mode2_values(const std::vector<std::uint32_t>& durations) {
  std::vector<std::uint32_t> values;
  for (std::size_t i = 0; i < durations.size(); ++i) {
    // A signal starts with a pulse, so even places are pulses and odd ones spaces: {4500, 560}
    // becomes pulse 4500, space 560. The macros put the kind into the bits above the 24-bit
    // duration.
    values.push_back(i % 2 == 0 ? LIRC_PULSE(durations[i]) : LIRC_SPACE(durations[i]));
  }
  return values;
}

TEST(IrReceiver, ReadsKernelValuesFromAReceiverAndSurvivesItsUnplugging) {
  StandInLircDevice device("/dev/lirc1", LIRC_CAN_REC_MODE2);
  InboxLog log;
  Inbox<RecordedSignal> heard;
  std::mt19937 random(7);
  const CatalogueEntry& model2 = *entry_carried_by({2});
  const CatalogueEntry& shared = *entry_carried_by({1, 2});
  auto receiver = receive({ReceiverKind::Lirc, "/dev/lirc1"}, log, device, heard);
  ASSERT_NE(receiver, nullptr);

  // The driver's own timeout ends the first; the second, which ends on its last pulse, ends
  // when the receiver goes quiet.
  std::vector<std::uint32_t> values = mode2_values(jittered_durations(model2, random));
  values.push_back(LIRC_TIMEOUT(125000));
  device.receive(values);
  device.receive(mode2_values(jittered_durations(shared, random)));
  std::vector<RecordedSignal> got = heard.wait_for(2);
  // Fatal, because a wait that ran out returns fewer items and the lines below index into them.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(frame_of(got[0]), model2.frame);
  EXPECT_EQ(frame_of(got[1]), shared.frame);

  device.unplug();
  // The loss has to be noticed before the device returns, or the receiver might never go through
  // its reopening.
  ASSERT_TRUE(log.saw("IR receiver /dev/lirc1 stopped: "));
  device.plug_in();
  // The next press is sent only now, so that it cannot fall into the time without an open device.
  ASSERT_TRUE(log.saw("IR receiver /dev/lirc1 is back"));
  device.receive(mode2_values(jittered_durations(model2, random)));
  got = heard.wait_for(3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(frame_of(got[2]), model2.frame);
  receiver.reset();
  // Counted after the receiver is gone, so a descriptor left from either opening, before or after
  // the unplugging, would show.
  EXPECT_EQ(device.open_descriptors(), 0);
}

TEST(IrReceiver, RefusesADeviceThatCannotReceive) {
  StandInLircDevice sender("/dev/lirc0", LIRC_CAN_SEND_PULSE);
  InboxLog log;
  struct Case {
    std::string device;
    std::string message;
  };
  const Case cases[] = {
      {"/dev/lirc0", "IR receiver /dev/lirc0: it cannot receive pulses and spaces (mode2)"},
      {"/dev/lirc9", "cannot open /dev/lirc9: No such file or directory"},
  };
  for (const Case& c : cases) {
    const Expected<std::unique_ptr<ReceiveSource>> source =
        open_receive_source({ReceiverKind::Lirc, c.device}, log, sender);
    ASSERT_FALSE(source);
    EXPECT_EQ(source.error(), c.message);
  }
  // A device that was opened and then refused has to be closed again.
  EXPECT_EQ(sender.open_descriptors(), 0);
}

// A receiver reading a recording that the test writes as it goes.
class IrReceiverFile : public ::testing::Test {
 protected:
  void SetUp() override {
    receiver_ = receive({ReceiverKind::File, file_}, log_, no_device_, heard_);
    ASSERT_NE(receiver_, nullptr);
  }

  // The order of these members matters. `file_` is built from `dir_`, `out_` creates the file
  // before SetUp opens it, and `receiver_` comes last so that it is destroyed first, while the log
  // and inbox it uses still exist.
  TempDir dir_;
  std::filesystem::path file_ = dir_.path() / "receive.txt";
  std::ofstream out_{file_, std::ios::binary};
  StandInLircDevice no_device_{"/dev/none", 0};
  InboxLog log_;
  Inbox<RecordedSignal> heard_;
  std::mt19937 random_{11};
  std::unique_ptr<IrReceiver> receiver_;
};

TEST_F(IrReceiverFile, ReadsARecordingAsItGrowsAndLogsABadLine) {
  const CatalogueEntry& model1 = *entry_carried_by({1});
  const CatalogueEntry& model2 = *entry_carried_by({2});
  // Written in two pieces that split a line: the reader waits for the rest.
  const std::string first = jittered_recording(model1, RecordingForm::IrCtl, random_);
  // Without the flush the text could stay in the stream's buffer, where the reader cannot see it.
  out_ << first.substr(0, first.size() / 2 + 3) << std::flush;
  ASSERT_TRUE(log_.saw("read as it grows"));
  out_ << first.substr(first.size() / 2 + 3) << "pulse five\n" << std::flush;
  ASSERT_TRUE(log_.saw("line " + std::to_string(std::count(first.begin(), first.end(), '\n') + 1) +
                       ": \"five\" is not a number"));
  // Written after the bad line, so hearing it shows that the reader skipped that line and went on.
  out_ << jittered_recording(model2, RecordingForm::Mode2, random_) << std::flush;
  const std::vector<RecordedSignal> got = heard_.wait_for(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(frame_of(got[0]), model1.frame);
  EXPECT_EQ(frame_of(got[1]), model2.frame);
}

TEST_F(IrReceiverFile, LeavesOutALineTooLongToHoldAndReadsOnFromTheNext) {
  ASSERT_TRUE(log_.saw("read as it grows"));
  // A line of zeros that keeps growing, as from /dev/zero, then a key press.
  const std::string zeros(kMaxRecordingLineBytes / 4, '0');
  // Six quarters make one and a half times the limit with no line end, so the line passes the
  // limit while it is still growing.
  for (int i = 0; i < 6; ++i) out_ << zeros << std::flush;
  const CatalogueEntry& entry = *entry_carried_by({1});
  out_ << "\n" << jittered_recording(entry, RecordingForm::Mode2, random_) << std::flush;
  const std::vector<RecordedSignal> got = heard_.wait_for(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(frame_of(got[0]), entry.frame);
  std::size_t told = 0;
  // Waiting for 0 items returns the log so far at once. That is enough, since the key press heard
  // above stands after the long line.
  for (const std::string& line : log_.lines.wait_for(0))
    if (line.find("longer than") != std::string::npos) {
      ++told;
      EXPECT_EQ(line, "error: IR recording " + file_.string() + ": line 1: longer than " +
                          std::to_string(kMaxRecordingLineBytes) +
                          " bytes; left out up to its end");
    }
  // Told once, although more of the line came in after it had passed the limit.
  EXPECT_EQ(told, 1u);
}

TEST(IrReceiverSetting, ReadsEachFormAndNamesWhatIsWrong) {
  const Expected<ReceiverSetting> lirc = parse_receiver_setting("lirc");
  ASSERT_TRUE(lirc);
  EXPECT_EQ(lirc->path, "/dev/lirc0");
  const Expected<ReceiverSetting> file = parse_receiver_setting("file:/tmp/r.txt");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->kind, ReceiverKind::File);
  EXPECT_EQ(file->path, "/tmp/r.txt");
  // The first two name a kind but leave its path empty; the other two start with no known kind.
  for (const char* bad : {"file:", "lirc:", "capture:x", "usb"}) {
    SCOPED_TRACE(bad);
    const Expected<ReceiverSetting> refused = parse_receiver_setting(bad);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("use lirc, lirc:DEVICE or file:PATH"), std::string::npos);
  }
}

}  // namespace
}  // namespace tvremote
