#include "runtime/emitters/emitter_setting.hpp"

#include <gtest/gtest.h>

#include <string>

#include "runtime/emitters/capture_emitter.hpp"
#include "runtime/engine/engine_test_support.hpp"

namespace tvremote {
namespace {

TEST(EmitterSettingTest, ParsesEachForm) {
  struct Case {
    const char* text;
    EmitterSetting expected;
  };
  // A bare "lirc" gets /dev/lirc0 as its device. The first colon alone separates form from path,
  // so "relative/with:colon.txt" keeps its own colon.
  const Case cases[] = {
      {"auto", {EmitterKind::Auto, {}}},
      {"none", {EmitterKind::None, {}}},
      {"lirc", {EmitterKind::Lirc, "/dev/lirc0"}},
      {"lirc:/dev/lirc2", {EmitterKind::Lirc, "/dev/lirc2"}},
      {"capture:/tmp/ir.txt", {EmitterKind::Capture, "/tmp/ir.txt"}},
      {"capture:relative/with:colon.txt", {EmitterKind::Capture, "relative/with:colon.txt"}},
  };
  for (const Case& c : cases) {
    const Expected<EmitterSetting> setting = parse_emitter_setting(c.text);
    // Must be an ASSERT: the next line reads the value, which a refused setting does not have.
    ASSERT_TRUE(setting.ok()) << c.text << ": " << setting.error();
    EXPECT_EQ(*setting, c.expected) << c.text;
  }
}

TEST(EmitterSettingTest, RefusesAnythingElseNamingTheForms) {
  struct Case {
    const char* text;
    const char* why;
  };
  // Matching is case-sensitive and covers the whole word. "capture" without a colon is not a form
  // at all, while "lirc:" is one with an empty device and does not fall back to the default.
  const Case cases[] = {
      {"", "is unknown"},           {"AUTO", "is unknown"},
      {"lirc0", "is unknown"},      {"file:/tmp/x", "is unknown"},
      {"capture", "is unknown"},    {"none:x", "is unknown"},
      {"lirc:", "names no device"}, {"capture:", "names no file"},
  };
  for (const Case& c : cases) {
    const Expected<EmitterSetting> setting = parse_emitter_setting(c.text);
    ASSERT_FALSE(setting.ok()) << '"' << c.text << '"';
    EXPECT_EQ(setting.error(), "IR setting \"" + std::string(c.text) + "\" " + c.why +
                                   "; use auto, lirc, lirc:DEVICE, capture:FILE or none");
  }
}

TEST(EmitterSettingTest, MakesTheEmitterOfTheSetting) {
  engine_test::RecordingLog log;
  // None yields a null pointer, not an emitter that does nothing, so callers have to check before
  // use.
  EXPECT_EQ(make_emitter({EmitterKind::None, {}}, log), nullptr);
  EXPECT_EQ(make_emitter({EmitterKind::Lirc, "/dev/lirc3"}, log)->description(), "lirc /dev/lirc3");
  EXPECT_EQ(make_emitter({EmitterKind::Capture, "/tmp/ir.txt"}, log)->description(),
            "capture /tmp/ir.txt");
}

TEST(EmitterSettingTest, TellsWhetherTheEmitterCanSend) {
  engine_test::RecordingLog log;
  const EmitterSetting none{EmitterKind::None, {}};
  EXPECT_FALSE(emitter_can_send(none, make_emitter(none, log).get()));
  const EmitterSetting capture{EmitterKind::Capture, "/tmp/ir.txt"};
  EXPECT_TRUE(emitter_can_send(capture, make_emitter(capture, log).get()));
  // A named device that is not there makes an emitter whose every send fails.
  const EmitterSetting missing{EmitterKind::Lirc, "/nonexistent/lirc9"};
  EXPECT_FALSE(emitter_can_send(missing, make_emitter(missing, log).get()));
}

}  // namespace
}  // namespace tvremote
