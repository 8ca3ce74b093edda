/*
 * These tests give parse_config the text of an [mqtt] table and check the resulting settings, or
 * the error for a bad key. No file is read, so the path passed along serves only for messages and
 * for resolving relative paths.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config/config.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;

const std::filesystem::path kSource = "/etc/tvremote/app.toml";

TEST(ConfigMqttTest, TheTableSetsTheBrokerAndTheNode) {
  const auto config = parse_config(R"([mqtt]
url = "mqtts://broker.lan"
ca_file = "ca.pem"
username = "tv"
password_file = "~/secret"
node_id = "living-room"
base_topic = "home/tv"
discovery_prefix = "ha"
discovery = false
)",
                                   kSource);
  ASSERT_TRUE(config.ok()) << config.error();
  // The URL names no port: the mqtts scheme alone gives 8883 and turns on the last field, which an
  // address with plain mqtt would not.
  EXPECT_EQ(config->mqtt.broker, (MqttBroker{"broker.lan", 8883, true}));
  // A relative path is taken from the configuration file's directory.
  EXPECT_EQ(config->mqtt.ca_file, std::filesystem::path("/etc/tvremote/ca.pem"));
  EXPECT_EQ(config->mqtt.username, "tv");
  EXPECT_EQ(config->mqtt.node_id, "living-room");
  EXPECT_EQ(config->mqtt.base_topic, "home/tv");
  EXPECT_EQ(config->mqtt.discovery_prefix, "ha");
  EXPECT_FALSE(config->mqtt.discovery);
  // Without the table there is no broker at all, not a default one.
  EXPECT_FALSE(parse_config("", kSource)->mqtt.broker.has_value());
}

TEST(ConfigMqttTest, BadKeysAreRefusedNamingThem) {
  // Each row holds one bad line and a part of the error it must cause. A password written in the
  // file is refused with its own message, not as an unknown key.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"url = \"tcp://x\"", "mqtt.url"},
      {"password = \"hunter2\"", "never kept in the configuration"},
      {"node_id = \"Living Room\"", "mqtt.node_id"},
      {"base_topic = \"tv/#\"", "mqtt.base_topic"},
      {"discovery_prefix = \"\"", "mqtt.discovery_prefix"},
      {"discovery = \"yes\"", "mqtt.discovery"},
      {"port = 1883", "unknown key (known: url,"},
  };
  for (const auto& [line, message] : cases) {
    const auto config = parse_config("[mqtt]\n" + line + "\n", kSource);
    ASSERT_FALSE(config.ok()) << line;
    EXPECT_THAT(config.error(), HasSubstr(message)) << line;
  }
}

}  // namespace
}  // namespace tvremote
