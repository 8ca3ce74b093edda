/*
 * Checks the parsers that turn request bodies into typed actions, both what they accept and what
 * they say when they refuse. Each parser is called on its own and returns a result with ok() and
 * error(), whose value is read through * or ->. Most refusals sit in tables that pair a body with
 * a fragment of the expected message, so the wording around the fragment may change freely.
 */
#include "web/action_bodies.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tvremote {
namespace {

using ::testing::HasSubstr;

TEST(ActionBodiesTest, ReadsTheActions) {
  EXPECT_EQ(*parse_click_body(R"({"object": "powerBtn"})"), "powerBtn");
  // As the page writes it, and with what only a JSON parser reads right.
  EXPECT_EQ(*parse_click_body(R"({"object":"volume_up2"})"), "volume_up2");
  // Hyphens and spaces belong to the name and come back unchanged.
  EXPECT_EQ(*parse_click_body(R"({"object":"ad-1 ok"})"), "ad-1 ok");
  EXPECT_EQ(*parse_click_body(R"({"object":"a\u0062"})"), "ab");
  EXPECT_TRUE(*parse_pause_body(R"({"paused": true})"));
  EXPECT_FALSE(*parse_pause_body(R"({"paused": false})"));
  EXPECT_TRUE(parse_empty_body("").ok());
  // An empty body and an empty object both count as no members, whatever spaces surround the
  // object.
  EXPECT_TRUE(parse_empty_body(" {} ").ok());
  EXPECT_EQ(*parse_log_since(""), 0u);
  EXPECT_EQ(*parse_log_since("42"), 42u);
  const OverlayRequest close = *parse_overlay_body(R"({"id": "ad-1", "action": "close"})");
  EXPECT_EQ(close.id, "ad-1");
  EXPECT_EQ(close.action, OverlayAction::Close);
  // Here "action" comes before "id": the order of the members does not matter.
  EXPECT_EQ(parse_overlay_body(R"({"action": "click", "id": "b"})")->action, OverlayAction::Click);
}

TEST(ActionBodiesTest, RefusesBadBodiesSayingWhy) {
  struct Case {
    const char* body;
    const char* why;
  };
  // A second object after the first makes the whole body invalid JSON, while a repeated member
  // gets a message of its own instead of one value silently winning.
  const Case clicks[] = {
      {"", "not valid JSON"},
      {"{", "not valid JSON"},
      {"[\"powerBtn\"]", "must be a JSON object"},
      {R"("powerBtn")", "must be a JSON object"},
      {"{}", "missing member \"object\""},
      {R"({"object": 7})", "non-empty string"},
      {R"({"object": ""})", "non-empty string"},
      {R"({"object": "a", "times": 2})", "unknown member \"times\""},
      {R"({"object": "powerBtn", "object": "okBtn"})", "names the member \"object\" more than"},
      // The page's own shape, with what makes it something else inside the name.
      {R"({"object":""})", "non-empty string"},
      {R"({"object":"a","object":"b"})", "names the member \"object\" more than"},
      {R"({"object":"a","x":"b"})", "unknown member \"x\""},
      {R"({"object":"a"}{"object":"b"})", "not valid JSON"},
  };
  for (const Case& c : clicks) {
    const auto parsed = parse_click_body(c.body);
    // An ASSERT leaves the whole test, so the first body wrongly accepted also skips the tables
    // below; error() is read only after a refusal is certain.
    ASSERT_FALSE(parsed.ok()) << c.body;
    EXPECT_THAT(parsed.error(), HasSubstr(c.why)) << c.body;
  }
  // Only the JSON literals count: the number 1 is not taken for true.
  const Case pauses[] = {
      {R"({"paused": "yes"})", "true or false"},
      {R"({"paused": 1})", "true or false"},
      {R"({})", "missing member \"paused\""},
  };
  for (const Case& c : pauses) {
    const auto parsed = parse_pause_body(c.body);
    ASSERT_FALSE(parsed.ok()) << c.body;
    EXPECT_THAT(parsed.error(), HasSubstr(c.why)) << c.body;
  }
  // The row with {"a": 1, "a": 2} inside "x" expects the complaint about "a", not about the
  // unknown "x". Repeated names are therefore found at every depth tried here, and reported ahead
  // of unknown members.
  const Case overlays[] = {
      {R"({"id": "ad-1"})", "\"action\" must be"},
      {R"({"id": "ad-1", "action": "open"})", "\"action\" must be"},
      {R"({"id": "ad-1", "action": 1})", "\"action\" must be"},
      {R"({"action": "close"})", "\"id\" must be"},
      {R"({"id": "", "action": "close"})", "\"id\" must be"},
      {R"({"id": "ad-1", "action": "close", "x": 0})", "unknown member \"x\""},
      {R"({"id": "ad-1", "action": "click", "action": "close"})", "names the member \"action\""},
      {R"({"id": "ad-1", "action": "close", "x": {"a": 1, "a": 2}})", "names the member \"a\""},
      {"[]", "must be a JSON object"},
  };
  for (const Case& c : overlays) {
    const auto parsed = parse_overlay_body(c.body);
    ASSERT_FALSE(parsed.ok()) << c.body;
    EXPECT_THAT(parsed.error(), HasSubstr(c.why)) << c.body;
  }
  // A send names exactly one of "key", "pronto", "pulses" and "learned". Two of them give "give
  // one of", while an empty object is told about "key". "model" is accepted only beside "key".
  const Case sends[] = {
      {R"({})", "\"key\" must be"},
      {R"({"key": ""})", "\"key\" must be"},
      {R"({"key": 5})", "\"key\" must be"},
      {R"({"key": "CMD_TV_MUTE", "model": "2"})", "\"model\" must be 1 or 2"},
      {R"({"key": "CMD_TV_MUTE", "model": 1.5})", "\"model\" must be 1 or 2"},
      {R"({"key": "CMD_TV_MUTE", "times": 2})", "unknown member \"times\""},
      {R"({"key": "CMD_TV_MUTE", "pronto": "0000"})", "give one of"},
      {R"({"pronto": "0000", "pulses": "+1"})", "give one of"},
      {R"({"pronto": 5})", "\"pronto\" must be a Pronto hex text"},
      {R"({"pulses": ["+1"]})", "\"pulses\" must be a text"},
      {R"({"pronto": "0000", "model": 2})", "\"model\" goes with \"key\" only"},
      {R"({"learned": ""})", "\"learned\" must be the name of a learned key"},
      {R"({"learned": "Power", "key": "CMD_TV_MUTE"})", "give one of"},
  };
  for (const Case& c : sends) {
    const auto parsed = parse_send_body(c.body);
    ASSERT_FALSE(parsed.ok()) << c.body;
    EXPECT_THAT(parsed.error(), HasSubstr(c.why)) << c.body;
  }
  // A body without "model" yields 0, which is distinct from the models 1 and 2 that a body can
  // name.
  EXPECT_EQ(parse_send_body(R"({"key": "CMD_TV_MUTE"})")->request.model, 0) << "the stored model";
  // A code is checked on the main thread, as every door's is.
  EXPECT_EQ(parse_send_body(R"({"pronto": "x"})")->request.code, (SentCode{CodeForm::Pronto, "x"}));
  EXPECT_EQ(parse_send_body(R"({"pulses": "+560 -560"})")->request.code,
            (SentCode{CodeForm::Pulses, "+560 -560"}));
  EXPECT_EQ(parse_send_body(R"({"learned": "Power"})")->request.learned, "Power");
  EXPECT_EQ(parse_learn_body(R"({"name": "Power"})")->name, "Power");
  EXPECT_THAT(parse_learn_body(R"({"name": 1})").error(), HasSubstr("\"name\" must be"));
  EXPECT_THAT(parse_learn_body(R"({"name": "A", "x": 1})").error(), HasSubstr("unknown member"));
  EXPECT_EQ(parse_send_body(R"({"key": "CMD_TV_MUTE", "model": 2})")->request.model, 2);
  // The value counts, not its spelling: 1.0 and 2e0 are whole numbers and pass as 1 and 2, while
  // 1.5 is refused in the table above.
  EXPECT_EQ(parse_send_body(R"({"key": "CMD_TV_MUTE", "model": 1.0})")->request.model, 1);
  EXPECT_EQ(parse_send_body(R"({"key": "CMD_TV_MUTE", "model": 2e0})")->request.model, 2);
  // Well formed, but no remote has that number: an unknown model, not a bad body.
  for (const char* model : {"0", "3", "-1", "99999999999", "18446744073709551615"}) {
    const auto parsed =
        parse_send_body(std::string(R"({"key": "CMD_TV_MUTE", "model": )") + model + "}");
    ASSERT_TRUE(parsed.ok()) << model << ": " << parsed.error();
    // The number comes back as the text that was sent, so no integer type can distort it:
    // 99999999999 does not fit 32 bits, and 18446744073709551615 is the largest unsigned 64-bit
    // value, which a signed type would turn into -1.
    EXPECT_EQ(parsed->unknown_model, model);
  }
  EXPECT_EQ(parse_send_body(R"({"key": "CMD_TV_MUTE", "model": 1})")->unknown_model, std::nullopt);
  EXPECT_THAT(parse_empty_body(R"({"key": "back"})").error(), HasSubstr("no members"));
  // Depth is checked while reading, before any value is built or copied.
  const std::string deep =
      "{\"object\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  // Never closed, so it is invalid JSON as well; expecting the depth message shows that reading
  // stops at the limit instead of running on to the end.
  const std::string unclosed = std::string(100'000, '[');
  for (const std::string& body : {deep, unclosed}) {
    EXPECT_THAT(parse_click_body(body).error(), HasSubstr("nested deeper than 16 levels"));
  }
  // Three arrays inside the object stay well under 16 levels, so this body gets past the depth
  // check and fails on the type of "object".
  EXPECT_THAT(parse_click_body(R"({"object": [[["a"]]]})").error(), HasSubstr("non-empty string"));
  // Signs, letters and fractions are refused, and so is a number too large for 64 bits, rather
  // than being wrapped or cut to fit.
  for (const char* since : {"-1", "x", "1.5", "99999999999999999999999"}) {
    EXPECT_FALSE(parse_log_since(since).ok()) << since;
  }
}

}  // namespace
}  // namespace tvremote
