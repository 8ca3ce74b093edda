/*
 * Checks the text side of the MQTT bridge without a broker: broker URLs, node ids and topic
 * prefixes, the topics and payloads of commands, and the JSON that reports an outcome. Most tests
 * are tables or lists of inputs run through a single function. A command is read in two steps, the
 * topic giving its kind and the kind deciding how the payload is read, and each step is tested by
 * itself. Refused inputs are checked by a part of their error text, so the wording around it may
 * change.
 */
#include "app/mqtt/mqtt_messages.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/mqtt/mqtt_settings.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;

TEST(MqttSettingsTest, BrokerUrls) {
  struct Case {
    std::string url;
    std::optional<MqttBroker> broker;  // none: refused
  };
  // Without a port the scheme decides: 1883 for mqtt, 8883 for mqtts. An IPv6 address needs
  // brackets, which are not part of the host, as its colons could not be told from the port's
  // otherwise. Ports 0 and 65536 lie just outside the valid range.
  const std::vector<Case> cases = {
      {"mqtt://broker.lan", MqttBroker{"broker.lan", 1883, false}},
      {"mqtts://broker.lan", MqttBroker{"broker.lan", 8883, true}},
      {"mqtt://10.0.0.2:1884/", MqttBroker{"10.0.0.2", 1884, false}},
      {"mqtts://[::1]:8884", MqttBroker{"::1", 8884, true}},
      {"http://broker.lan", std::nullopt},
      {"mqtt://", std::nullopt},
      {"mqtt://host:", std::nullopt},
      {"mqtt://host:0", std::nullopt},
      {"mqtt://host:65536", std::nullopt},
      {"mqtt://user@host", std::nullopt},
      {"mqtt://host/topic", std::nullopt},
      {"mqtt://::1:1883", std::nullopt},
  };
  for (const Case& one : cases) {
    const Expected<MqttBroker> broker = parse_mqtt_url(one.url);
    EXPECT_EQ(broker.ok(), one.broker.has_value()) << one.url;
    // Compared only if both are there; the line above has already reported a mismatch, and the
    // loop goes on to the next URL.
    if (broker && one.broker) {
      EXPECT_EQ(*broker, *one.broker) << one.url;
    }
    if (!broker) {
      // Every refusal must show the expected form of the URL, whatever was wrong with it.
      EXPECT_THAT(broker.error(), HasSubstr("mqtt://HOST[:PORT]")) << one.url;
    }
  }
}

TEST(MqttSettingsTest, NodeIdsAndTopicPrefixes) {
  EXPECT_TRUE(checked_node_id("living-room_2"));
  for (const std::string& bad :
       std::vector<std::string>{"", "Living", "a/b", "a+b", "a b", std::string(65, 'a')})
    EXPECT_FALSE(checked_node_id(bad)) << bad;
  EXPECT_TRUE(checked_topic_prefix("home/tv"));
  for (const std::string& bad :
       std::vector<std::string>{"", "/home", "home/", "home//tv", "home/#", "+"})
    EXPECT_FALSE(checked_topic_prefix(bad)) << bad;

  // Stable, different per data directory, and a valid id whatever the host is called.
  const std::string id = default_node_id("Living.Room", "/home/tv/.local/share/tvremote");
  // A slash at the end names the same directory, so it must not change the id.
  EXPECT_EQ(id, default_node_id("Living.Room", "/home/tv/.local/share/tvremote/"));
  EXPECT_NE(id, default_node_id("Living.Room", "/home/tv/other"));
  // The host's part is put in small letters with the dot turned into a dash, as a node id allows
  // neither capitals nor, evidently, the name as it stands.
  EXPECT_TRUE(id.starts_with("living-room-")) << id;
  EXPECT_TRUE(checked_node_id(id)) << id;
  // Even an empty host name must give an id that passes the check.
  EXPECT_TRUE(checked_node_id(default_node_id("", "/d")));
}

TEST(MqttMessagesTest, CommandsAreReadFromTheirTopics) {
  const MqttTopics topics("tvremote", "tv1");
  EXPECT_EQ(command_of_topic(topics, "tvremote/tv1/send"), MqttCommandKind::Send);
  EXPECT_EQ(command_of_topic(topics, "tvremote/tv1/hold/start"), MqttCommandKind::HoldStart);
  EXPECT_EQ(command_of_topic(topics, "tvremote/tv1/hold/stop"), MqttCommandKind::HoldStop);
  EXPECT_EQ(command_of_topic(topics, "tvremote/tv1/model/set"), MqttCommandKind::UseModel);
  // Another node's topic and one that this node publishes itself are both no command.
  EXPECT_EQ(command_of_topic(topics, "tvremote/tv2/send"), std::nullopt);
  EXPECT_EQ(command_of_topic(topics, "tvremote/tv1/outcome"), std::nullopt);
}

TEST(MqttMessagesTest, PayloadsOfEachCommand) {
  // A case with an `error` expects a refusal, and its `sends`, `model` and `count` are then not
  // looked at. In the others a model of 0 means that none was given, and the count is 1 unless the
  // payload says otherwise.
  struct Case {
    MqttCommandKind kind;
    std::string payload;
    std::string sends;  // the key, "pronto:TEXT", "pulses:TEXT" or "learned:NAME"
    int model;
    int count;
    std::string error;
  };
  using enum MqttCommandKind;
  // A bare key may have white space around it but not inside. A whole number written as 2.0 is
  // taken as a model, 1.5 is not. Holding takes fewer members than sending: no learned key and no
  // count.
  const std::vector<Case> cases = {
      {Send, "CMD_TV_MUTE", "CMD_TV_MUTE", 0, 1, ""},
      {Send, " CMD_TV_MUTE\r\n", "CMD_TV_MUTE", 0, 1, ""},
      {Send, R"({"key":"CMD_TV_MUTE","model":2.0,"count":5})", "CMD_TV_MUTE", 2, 5, ""},
      {Send, R"({"model":2})", "", 0, 0, "\"key\" is missing"},
      {Send, R"({"key":7})", "", 0, 0, "\"key\" must be"},
      {Send, R"({"key":"CMD_TV_MUTE","model":1.5})", "", 0, 0, "\"model\" must be 1 or 2"},
      {Send, R"({"key":"CMD_TV_MUTE","count":0})", "", 0, 0, "\"count\""},
      {Send, R"({"key":"CMD_TV_MUTE"} trailing)", "", 0, 0, "no JSON object"},
      {Send, R"(["CMD_TV_MUTE"])", "", 0, 0, "must be a catalogue key"},
      {Send, "CMD TV", "", 0, 0, "must be a catalogue key"},
      {Send, std::string(kMaxCommandBytes + 1, 'A'), "", 0, 0, "more than 8192 bytes"},
      {Send, R"({"pronto":"0000 006D 0001","count":2})", "pronto:0000 006D 0001", 0, 2, ""},
      {Send, R"({"pulses":"+9000 -4500 +560"})", "pulses:+9000 -4500 +560", 0, 1, ""},
      {Send, R"({"learned":"Power"})", "learned:Power", 0, 1, ""},
      {Send, R"({"pronto":17})", "", 0, 0, "\"pronto\" must be a Pronto hex text"},
      {Send, R"({"learned":""})", "", 0, 0, "\"learned\" must be the name of a learned key"},
      {Send, R"({"pulses":"+560","model":1})", "", 0, 0, "\"model\" goes with \"key\" only"},
      {Send, R"({"key":"CMD_TV_MUTE","learned":"Power"})", "", 0, 0, "give one of"},
      {HoldStart, R"({"learned":"Power"})", "", 0, 0, "unknown member \"learned\""},
      {HoldStart, R"({"key":"CMD_TV_VOLUME_UP","model":1})", "CMD_TV_VOLUME_UP", 1, 1, ""},
      {HoldStart, R"({"key":"CMD_TV_VOLUME_UP","count":2})", "", 0, 0, "unknown member"},
      {UseModel, "2\n", "", 2, 1, ""},
      {UseModel, "two", "", 0, 0, "1 or 2"},
  };
  for (const Case& one : cases) {
    const Expected<MqttCommand> command = parse_mqtt_command(one.kind, one.payload);
    SCOPED_TRACE(one.payload.substr(0, 60));
    // Stops the whole table when a case is wrongly taken or refused, since the checks below read
    // the command's value.
    ASSERT_EQ(command.ok(), one.error.empty()) << (command ? "" : command.error());
    if (!command) {
      EXPECT_THAT(command.error(), HasSubstr(one.error));
      continue;
    }
    const SendRequest& key = command->key;
    // Means something only when the command carries a code; for the other forms it is worked out
    // but not used.
    const std::string form = key.code && key.code->form == CodeForm::Pronto ? "pronto:" : "pulses:";
    EXPECT_EQ(key.code               ? form + key.code->text
              : !key.learned.empty() ? "learned:" + key.learned
                                     : key.key,
              one.sends);
    // UseModel puts its number in the command itself, the other kinds in the key to be sent.
    EXPECT_EQ(one.kind == UseModel ? command->model : command->key.model, one.model);
    EXPECT_EQ(command->count, one.count);
  }
}

TEST(MqttMessagesTest, AnOutcomeQuotingBinaryIsStillJson) {
  const std::string text =
      outcome_json(MqttCommandKind::Send, std::nullopt, std::string("bad \xff\xfe payload"));
  const nlohmann::json outcome = nlohmann::json::parse(text);
  EXPECT_EQ(outcome.at("ok"), false);
  EXPECT_EQ(outcome.at("command"), "send");
}

}  // namespace
}  // namespace tvremote
