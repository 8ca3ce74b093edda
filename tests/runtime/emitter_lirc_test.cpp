/*
 * Checks how LircEmitter and the transmitter search behave on paths that hold no IR device. Plain
 * files in a scratch directory and /dev/null take the place of hardware. A failed send returns
 * false and leaves its reason in the RecordingLog, which is where the tests look for it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/engine_test_support.hpp"
#include "runtime/lirc_emitter.hpp"
#include "runtime/os_test_support.hpp"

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
  // A path that does not exist fails at the open, while a plain file and /dev/null do open and
  // fail one step later, when asked for their features.
  const Case cases[] = {
      {dir / "lirc9", "cannot open: the device is missing"},
      {dir / "lirc0", "cannot read its features: it is not an IR device"},
      {"/dev/null", "cannot read its features: it is not an IR device"},
  };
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
  // The path does not exist, so trying to open it would have logged "missing"; its absence shows
  // that the signal is checked first.
  EXPECT_FALSE(log.has_error_containing("missing"));
}

TEST(LircEmitterTest, TransmitterSearchSkipsWhatIsNotATransmitter) {
  const testing::TempDir scratch;
  const std::filesystem::path& dir = scratch.path();
  std::ofstream(dir / "lirc0") << "";
  std::ofstream(dir / "lircd") << "";
  EXPECT_FALSE(first_lirc_transmitter(dir).has_value());
  // A directory that does not exist gives an empty result, not an exception.
  EXPECT_FALSE(first_lirc_transmitter(dir / "missing").has_value());
}

}  // namespace
}  // namespace tvremote
