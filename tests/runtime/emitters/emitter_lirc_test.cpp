#include <gtest/gtest.h>
#include <linux/lirc.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakes/standin_lirc_device.hpp"
#include "runtime/emitters/lirc_emitter.hpp"
#include "runtime/engine/engine_test_support.hpp"
#include "runtime/os/os_test_support.hpp"

namespace tvremote {
namespace {

using engine_test::RecordingLog;

// No IR hardware is needed: these are the ways a device path can fail before any signal goes out.
TEST(LircEmitterTest, DeviceThatCannotSendFailsWithAClearLogLine) {
  const testing::TempDir scratch;
  const std::filesystem::path& dir = scratch.path();
  std::ofstream(dir / "lirc0") << "not a device";
  struct Case {
    std::filesystem::path device;
    const char* reason;
  };
  const Case cases[] = {
      {dir / "lirc9", "cannot open: the device is missing"},
      {dir / "lirc0", "cannot read its features: it is not an IR device"},
      {"/dev/null", "cannot read its features: it is not an IR device"},
  };
  // A new log for each case keeps an earlier message from satisfying a later check.
  for (const Case& c : cases) {
    RecordingLog log;
    LircEmitter emitter(c.device, log);
    EXPECT_EQ(emitter.description(), "lirc " + c.device.string());
    EXPECT_FALSE(emitter.send({38000, {100, 200}, {}})) << c.device;
    EXPECT_TRUE(log.has_error_containing("IR transmitter " + c.device.string() + ": " + c.reason))
        << c.device;
  }
}

TEST(LircEmitterTest, RefusedSignalIsLoggedBeforeTheDeviceIsTouched) {
  RecordingLog log;
  LircEmitter emitter("/nonexistent/lirc0", log);
  EXPECT_FALSE(emitter.send({38000, {}, {}}));
  EXPECT_TRUE(log.has_error_containing("signal refused: the signal has no durations"));
  // An attempt to open this path would log that the device is missing, so this proves the order:
  // check the signal, then open.
  EXPECT_FALSE(log.has_error_containing("missing"));
}

TEST(LircEmitterTest, TransmitterSearchSkipsWhatIsNotATransmitter) {
  // Neither an empty plain file named lirc0 nor one named lircd may be taken for a transmitter.
  const testing::TempDir scratch;
  const std::filesystem::path& dir = scratch.path();
  std::ofstream(dir / "lirc0") << "";
  std::ofstream(dir / "lircd") << "";
  EXPECT_FALSE(first_lirc_transmitter(dir).has_value());
  EXPECT_FALSE(first_lirc_transmitter(dir / "missing").has_value());
}

// The feature bits of a sender whose carrier can be set. Tests leave out the carrier bit, or use a
// receive bit instead, to get the other kinds of device.
constexpr std::uint32_t kCanSetCarrier = LIRC_CAN_SEND_PULSE | LIRC_CAN_SET_SEND_CARRIER;
const IrSignal kSamsung{38029, {4500, 4500, 560, 1690}, {560, 96000}};
const IrSignal kRc6{36045, {2664, 888, 444, 444}, {}};

std::size_t count_lines_containing(const RecordingLog& log, std::string_view part) {
  std::size_t count = 0;
  // Each matching line adds 1, however often the text occurs in it.
  for (const std::string& line : log.lines()) count += line.find(part) != std::string::npos;
  return count;
}

TEST(LircEmitterOnADevice, SetsTheCarrierOnlyWhenItChangesAndWritesEachPatternWhole) {
  StandInLircDevice device("/dev/lirc0", kCanSetCarrier);
  RecordingLog log;
  LircEmitter emitter("/dev/lirc0", log, device);
  for (const IrSignal* signal : {&kSamsung, &kSamsung, &kRc6}) EXPECT_TRUE(emitter.send(*signal));

  // Three sends but two settings: the second kSamsung finds 38029 already set.
  EXPECT_EQ(device.carriers_set(), (std::vector<std::uint32_t>{38029, 36045}));
  const std::vector<StandInTransmission> sent = device.transmissions();
  ASSERT_EQ(sent.size(), 3u);
  // The once part, then the repeat part once, ending on its pulse.
  EXPECT_EQ(sent[0].durations, (std::vector<std::uint32_t>{4500, 4500, 560, 1690, 560}));
  EXPECT_EQ(sent[0].carrier_hz, 38029u);
  EXPECT_EQ(sent[2].durations, (std::vector<std::uint32_t>{2664, 888, 444}));
  EXPECT_EQ(sent[2].carrier_hz, 36045u);
  EXPECT_EQ(device.open_descriptors(), 1) << "the device stays open between sends";
}

// Without the carrier bit the emitter must not try to set one. Two signals at different carriers
// still give a single log line, so a fixed transmitter does not fill the log.
TEST(LircEmitterOnADevice, AFixedCarrierIsLoggedOnceAndTheSignalStillGoesOut) {
  StandInLircDevice device("/dev/lirc0", LIRC_CAN_SEND_PULSE);
  RecordingLog log;
  LircEmitter emitter("/dev/lirc0", log, device);
  EXPECT_TRUE(emitter.send(kSamsung));
  EXPECT_TRUE(emitter.send(kRc6));
  EXPECT_TRUE(device.carriers_set().empty());
  EXPECT_EQ(device.transmissions().size(), 2u);
  EXPECT_EQ(count_lines_containing(log, "the carrier cannot be set"), 1u);
}

TEST(LircEmitterOnADevice, FailuresAreLoggedAndTheNextSendOpensTheDeviceAfresh) {
  struct Case {
    const char* what;
    std::uint32_t features;
    void (*before_send)(StandInLircDevice&);
    const char* reason;
  };
  // The short write takes 2 of 5 because kSamsung has four once durations plus one repeat pulse,
  // its last space being dropped.
  const Case cases[] = {
      {"receive only", LIRC_CAN_REC_MODE2, [](StandInLircDevice&) {},
       "the device cannot send (receiver only)"},
      {"unplugged", kCanSetCarrier, [](StandInLircDevice& d) { d.unplug(); },
       "cannot open: the device is missing"},
      {"short write", kCanSetCarrier, [](StandInLircDevice& d) { d.take_only_next(2); },
       "sent only 2 of 5 durations"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StandInLircDevice device("/dev/lirc0", c.features);
    RecordingLog log;
    LircEmitter emitter("/dev/lirc0", log, device);
    // Runs after the emitter is built. The unplugged case still expects "cannot open", so the open
    // has to be tried during the send.
    c.before_send(device);
    EXPECT_FALSE(emitter.send(kSamsung));
    EXPECT_TRUE(log.has_error_containing("IR transmitter /dev/lirc0: " + std::string(c.reason)))
        << log.lines().size() << " log lines";
  }
}

TEST(LircEmitterOnADevice, ATransmitterUnpluggedWhileOpenWorksAgainOncePluggedIn) {
  StandInLircDevice device("/dev/lirc0", kCanSetCarrier);
  RecordingLog log;
  LircEmitter emitter("/dev/lirc0", log, device);
  ASSERT_TRUE(emitter.send(kSamsung));
  device.unplug();
  EXPECT_FALSE(emitter.send(kSamsung));
  EXPECT_TRUE(log.has_error_containing("cannot send: the device was unplugged"));
  // The failed send must close its descriptor; a later send can then open the device again once it
  // is back.
  EXPECT_EQ(device.open_descriptors(), 0);
  device.plug_in();
  EXPECT_TRUE(emitter.send(kSamsung));
  // The carrier is the same before and after, yet it is set twice. If the emitter remembered it
  // across the reopening, the second signal would go out without the carrier being set on the
  // newly opened device.
  EXPECT_EQ(device.carriers_set(), (std::vector<std::uint32_t>{38029, 38029}))
      << "a reopened device gets its carrier again";
}

TEST(LircEmitterOnADevice, TheSearchFindsOnlyATransmitter) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "lirc_standin";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "lirc3") << "";
  StandInLircDevice sender((dir / "lirc3").string(), kCanSetCarrier);
  EXPECT_EQ(first_lirc_transmitter(dir, sender), dir / "lirc3");
  EXPECT_TRUE(is_lirc_transmitter(dir / "lirc3", sender));
  StandInLircDevice receiver((dir / "lirc3").string(), LIRC_CAN_REC_MODE2);
  EXPECT_FALSE(first_lirc_transmitter(dir, receiver).has_value());
  EXPECT_FALSE(is_lirc_transmitter(dir / "lirc3", receiver));
  sender.unplug();
  EXPECT_FALSE(is_lirc_transmitter(dir / "lirc3", sender));
}

}  // namespace
}  // namespace tvremote
