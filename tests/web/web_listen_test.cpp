// Which loopback addresses a listen holds: a `localhost` listen both, so that no other program
// can take the half a browser may try first; a literal address only itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "support/raw_http.hpp"
#include "support/still_app.hpp"
#include "web/server/web_server.hpp"

namespace tvremote {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing_support::RawConnection;
using testing_support::status_of;
using testing_support::StillApp;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr auto kWatchdog = 10s;

bool machine_has_ipv6_loopback() {
  const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// "%P" in a text stands for the port the first server got.
std::string with_port(std::string text, std::uint16_t port) {
  for (std::size_t at = text.find("%P"); at != std::string::npos; at = text.find("%P", at)) {
    text.replace(at, 2, std::to_string(port));
  }
  return text;
}

class WebListenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!machine_has_ipv6_loopback()) {
      GTEST_SKIP() << "this machine has no ::1 on its loopback: the IPv6 half cannot be tested";
    }
  }

  Expected<std::unique_ptr<WebServer>> start(const ListenAddress& listen) {
    return WebServer::start(app_, listen, AccessToken(kToken));
  }

  StillApp app_;
};

TEST_F(WebListenTest, LocalhostAnswersOnBothLoopbackAddressesUnderEachOfItsNames) {
  auto server = start({"localhost", 0});
  ASSERT_TRUE(server.ok()) << server.error();
  const std::uint16_t port = (*server)->address().port;
  EXPECT_EQ((*server)->address().host, "localhost");
  EXPECT_THAT((*server)->page_url(), HasSubstr("http://localhost:" + std::to_string(port) + "/"));
  for (const char* ip : {"127.0.0.1", "::1"}) {
    for (const char* host : {"localhost", "127.0.0.1", "[::1]"}) {
      RawConnection connection(ip, port);
      ASSERT_TRUE(connection.connected()) << ip;
      connection.send("GET /api/state HTTP/1.1\r\nHost: " + std::string(host) + ":" +
                      std::to_string(port) + "\r\nAuthorization: Bearer " + kToken + "\r\n\r\n");
      EXPECT_EQ(status_of(connection.receive_response(kWatchdog)), 200)
          << "to " << ip << " as " << host;
    }
  }
}

struct SecondListen {
  const char* first;    // listened on with port 0
  const char* second;   // then listened on with the first one's port
  const char* refusal;  // what the second start says; empty when it starts
};

class WebListenSecondTest : public WebListenTest,
                            public ::testing::WithParamInterface<SecondListen> {};

TEST_P(WebListenSecondTest, ASecondServerGetsNoHalfThatTheFirstHolds) {
  const SecondListen& c = GetParam();
  auto first = start({c.first, 0});
  ASSERT_TRUE(first.ok()) << first.error();
  const std::uint16_t port = (*first)->address().port;
  auto second = start({c.second, port});
  if (*c.refusal == '\0') {
    EXPECT_TRUE(second.ok()) << second.error();
    return;
  }
  ASSERT_FALSE(second.ok()) << c.second << " was bound beside " << c.first;
  EXPECT_THAT(second.error(), HasSubstr(with_port(c.refusal, port)));
  // The first still answers where the second failed.
  RawConnection connection(c.first == std::string("::1") ? "::1" : "127.0.0.1", port);
  EXPECT_TRUE(connection.connected());
}

INSTANTIATE_TEST_SUITE_P(
    WebListen, WebListenSecondTest,
    ::testing::Values(
        SecondListen{"localhost", "::1", "cannot listen on [::1]:%P: the port"},
        SecondListen{"localhost", "127.0.0.1", "cannot listen on 127.0.0.1:%P: the port"},
        SecondListen{"localhost", "LocalHost", "cannot listen on LocalHost:%P (127.0.0.1:%P)"},
        // Half taken by another: the start names the half it could not get.
        SecondListen{"::1", "localhost", "cannot listen on localhost:%P ([::1]:%P): the port"},
        SecondListen{"127.0.0.1", "localhost", "(127.0.0.1:%P): the port"},
        // A literal address holds only itself, as it always has.
        SecondListen{"127.0.0.1", "::1", ""}, SecondListen{"::1", "127.0.0.1", ""}));

}  // namespace
}  // namespace tvremote
