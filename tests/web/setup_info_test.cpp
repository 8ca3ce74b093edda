/*
 * Checks the setup JSON, which says how a phone gets in and whether the emitter can send.
 * setup_json takes the bound address, the phone URLs and the emitter's state; with a URL it gives
 * an address and its picture, without one a null address and a hint.
 */
#include "web/setup_info.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "web/qr_code.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;

constexpr const char* kUrl = "http://192.168.1.20:8080/#token=00112233445566778899aabbccddeeff";

TEST(SetupInfoTest, APhoneGetsTheFirstAddressAndItsCode) {
  // Two URLs go in and only the first may show up, since the page offers a single code.
  const nlohmann::ordered_json setup =
      setup_json({"0.0.0.0", 8080}, {kUrl, "http://10.8.0.3:8080/#token=0011"},
                 EmitterState{"lirc /dev/lirc0", true});
  EXPECT_EQ(setup.at("phone").at("address"), kUrl);
  EXPECT_EQ(setup.at("phone").at("qr_svg"),
            qr_svg(*make_qr(kUrl), std::string("QR code of ") + kUrl))
      << "the picture of the same code the terminal shows";
  EXPECT_FALSE(setup.at("phone").contains("hint"));
  EXPECT_EQ(setup.at("emitter"),
            (nlohmann::ordered_json{{"name", "lirc /dev/lirc0"}, {"can_send", true}}))
      << "an emitter that can send needs no fix";
}

TEST(SetupInfoTest, WithoutAWayInItSaysWhatToDo) {
  struct Case {
    ListenAddress bound;
    const char* hint;
  };
  // Both cases have no URL, so the bound address alone picks the hint: loopback is told to listen
  // wider on the port it already has, 8123, while a wildcard listens everywhere and can only lack
  // a network.
  for (const Case& c : {Case{{"127.0.0.1", 8123}, "start it with --listen 0.0.0.0:8123"},
                        Case{{"0.0.0.0", 8080}, "No network interface"}}) {
    const nlohmann::ordered_json phone = setup_json(c.bound, {}, {}).at("phone");
    EXPECT_TRUE(phone.at("address").is_null()) << c.bound.to_string();
    EXPECT_THAT(phone.at("hint").get<std::string>(), HasSubstr(c.hint));
  }
  const nlohmann::ordered_json emitter = setup_json({"127.0.0.1", 8080}, {}, {}).at("emitter");
  EXPECT_EQ(emitter.at("name"), "none");
  EXPECT_THAT(emitter.at("fix").get<std::string>(), HasSubstr("connect an IR transmitter"));
}

}  // namespace
}  // namespace tvremote
