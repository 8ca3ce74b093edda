/*
 * Checks what decides whether a request is served: the parsing of the listen address, the access
 * token, and the guard that is built from both and the machine's names. The guard compares the
 * Host header with the names that fit the listen address, then its check turns the facts of a
 * request into one verdict. Those tests alter a single RequestFacts step by step, so the order of
 * the statements matters: each verdict rests on the fields set before it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "web/access_guard.hpp"
#include "web/listen_address.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;

// Every text must survive the round trip. The brackets of [::1] are dropped in the stored host and
// put back by to_string. The ports 0 and 65535 are the ends of the range.
TEST(ListenAddressTest, ReadsHostAndPort) {
  struct Case {
    std::string text;
    ListenAddress expected;
  };
  const Case cases[] = {
      {"127.0.0.1:8080", {"127.0.0.1", 8080}},
      {"localhost:0", {"localhost", 0}},
      {"[::1]:9000", {"::1", 9000}},
      {"0.0.0.0:65535", {"0.0.0.0", 65535}},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_listen_address(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
    EXPECT_EQ(*parsed, c.expected) << c.text;
    EXPECT_EQ(parsed->to_string(), c.text);
  }
}

// 65536 is one past the largest port. "::1:8080" has no brackets, so where the address ends is
// unclear. The sign in "h:-1", the space in "h: 80" and the trailing letter in "80a" are things a
// lenient number parser would let through.
TEST(ListenAddressTest, RefusesWhatIsNotHostColonPort) {
  for (const char* text : {"", "127.0.0.1", "127.0.0.1:", ":8080", "127.0.0.1:80a", "h:65536",
                           "::1:8080", "h:-1", "h: 80"}) {
    const auto parsed = parse_listen_address(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_THAT(parsed.error(), HasSubstr("HOST:PORT")) << text;
  }
}

TEST(AccessTokenTest, IsLongRandomAndNewEachTime) {
  const AccessToken first = AccessToken::generate();
  const AccessToken second = AccessToken::generate();
  EXPECT_EQ(first.value().size(), 32u);  // 128 bits in hex
  EXPECT_EQ(first.value().find_first_not_of("0123456789abcdef"), std::string::npos);
  // Two random values of 128 bits are too unlikely to be equal for this to fail by chance.
  EXPECT_NE(first.value(), second.value());
}

// The near misses are a wrong last digit, one digit too few and one too many, so neither a
// comparison of prefixes nor one that stops at the shorter length would pass.
TEST(AccessTokenTest, MatchesOnlyTheWholeToken) {
  const AccessToken token("0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(token.matches("0123456789abcdef0123456789abcdef"));
  EXPECT_FALSE(token.matches("0123456789abcdef0123456789abcdee"));
  EXPECT_FALSE(token.matches("0123456789abcdef0123456789abcde"));
  EXPECT_FALSE(token.matches("0123456789abcdef0123456789abcdef0"));
  EXPECT_FALSE(token.matches(""));
  // An empty token matches nothing, not even an empty one; otherwise a guard without a token would
  // let in a request without one.
  EXPECT_FALSE(AccessToken("").matches(""));
}

constexpr const char* kToken = "00112233445566778899aabbccddeeff";

// The listen text is parsed as on the command line, while the host is the raw value of the Host
// header, port included.
struct HostCase {
  const char* listen;
  const char* host;
  bool allowed;
};

class AccessGuardHostTest : public ::testing::TestWithParam<HostCase> {};

// What the machine is known by in the cases below.
const MachineNames kMachine{"LivingRoom", {"127.0.0.1", "192.168.1.5", "2001:db8::5", "::1"}};

TEST_P(AccessGuardHostTest, ServesOnlyNamesOfThisMachine) {
  const HostCase& c = GetParam();
  // The listen text has to parse, as its result is dereferenced directly. The guard is built anew
  // for each case, so no case affects another.
  const AccessGuard guard(AccessToken(kToken), *parse_listen_address(c.listen), kMachine);
  EXPECT_EQ(guard.allows_host(c.host), c.allowed) << c.listen << " Host: " << c.host;
}

INSTANTIATE_TEST_SUITE_P(
    AccessGuard, AccessGuardHostTest,
    ::testing::Values(HostCase{"127.0.0.1:8080", "127.0.0.1:8080", true},
                      HostCase{"127.0.0.1:8080", "localhost:8080", true},
                      HostCase{"127.0.0.1:8080", "LocalHost:8080", true},
                      HostCase{"127.0.0.1:8080", "[::1]:8080", true},
                      HostCase{"127.0.0.1:8080", "127.0.0.1:8081", false},
                      HostCase{"127.0.0.1:8080", "127.0.0.1", false},
                      HostCase{"127.0.0.1:80", "localhost", true},
                      // A rebound name of another site, and a lookalike.
                      HostCase{"127.0.0.1:8080", "attacker.example:8080", false},
                      HostCase{"127.0.0.1:8080", "localhost.attacker.example:8080", false},
                      HostCase{"127.0.0.1:8080", "", false},
                      // A localhost listen holds both loopback addresses, under each name.
                      HostCase{"localhost:8080", "localhost:8080", true},
                      HostCase{"localhost:8080", "127.0.0.1:8080", true},
                      HostCase{"localhost:8080", "[::1]:8080", true},
                      HostCase{"localhost:8080", "[::1]:8081", false},
                      HostCase{"localhost:8080", "attacker.example:8080", false},
                      HostCase{"192.168.1.5:8080", "192.168.1.5:8080", true},
                      HostCase{"192.168.1.5:8080", "192.168.1.6:8080", false},
                      // On a wildcard address any literal address is served (one of another
                      // machine reaches it through a forwarded port), no other name is.
                      HostCase{"0.0.0.0:8080", "10.0.0.7:8080", true},
                      HostCase{"0.0.0.0:8080", "[fe80::1]:8080", true},
                      HostCase{"0.0.0.0:8080", "tv.lan:8080", false},
                      // The machine's own names, in any case, with the listen port only.
                      HostCase{"0.0.0.0:8080", "livingroom:8080", true},
                      HostCase{"0.0.0.0:8080", "LIVINGROOM.local:8080", true},
                      HostCase{"[::]:8080", "livingroom.LOCAL:8080", true},
                      HostCase{"0.0.0.0:8080", "livingroom:8081", false},
                      HostCase{"0.0.0.0:8080", "livingroom.lan:8080", false},
                      HostCase{"0.0.0.0:8080", "livingroom.local.attacker.example:8080", false},
                      HostCase{"0.0.0.0:8080", "xlivingroom.local:8080", false},
                      HostCase{"0.0.0.0:8080", "livingroomx.local:8080", false},
                      HostCase{"0.0.0.0:8080", ".local:8080", false},
                      // A name listen serves the machine's own addresses, in any spelling, but
                      // no other literal.
                      HostCase{"livingroom.local:8080", "192.168.1.5:8080", true},
                      HostCase{"livingroom.local:8080", "[2001:DB8:0::5]:8080", true},
                      HostCase{"livingroom.local:8080", "livingroom:8080", true},
                      HostCase{"livingroom.local:8080", "192.168.1.6:8080", false},
                      HostCase{"livingroom.local:8080", "[::ffff:192.168.1.6]:8080", false}));

TEST(AccessGuardTest, AMachineWithoutAHostNameServesNoBareLocalDomain) {
  // From an empty host name the derived names would be "" and ".local", and a Host of just ":8080"
  // would then match. Localhost does not depend on the name and stays allowed.
  const AccessGuard guard(AccessToken(kToken), {"0.0.0.0", 8080}, MachineNames{"", {}});
  EXPECT_FALSE(guard.allows_host(":8080"));
  EXPECT_FALSE(guard.allows_host(".local:8080"));
  EXPECT_TRUE(guard.allows_host("localhost:8080"));
}

// The other facts keep their defaults, and the tests rely on them: a token is wanted and no
// authorization is given.
RequestFacts request_with(std::string_view host) {
  RequestFacts facts;
  facts.host = host;
  return facts;
}

TEST(AccessGuardTest, WantsTheTokenAsABearerHeaderExceptForThePagesFiles) {
  // No machine names are passed; a loopback listen is served under its loopback names without
  // them.
  const AccessGuard guard(AccessToken(kToken), {"127.0.0.1", 8080});
  RequestFacts request = request_with("127.0.0.1:8080");
  EXPECT_EQ(guard.check(request), AccessVerdict::NoToken);
  // Kept in a named string that outlives the checks, so the facts may refer to it without copying.
  const std::string bearer = std::string("Bearer ") + kToken;
  request.authorization = bearer;
  EXPECT_EQ(guard.check(request), AccessVerdict::Allowed);
  // The scheme's name in any case; the token as it is.
  for (const char* scheme : {"bearer ", "BEARER ", "BeArEr "}) {
    const std::string header = scheme + std::string(kToken);
    request.authorization = header;
    EXPECT_EQ(guard.check(request), AccessVerdict::Allowed) << header;
  }
  request.authorization = kToken;  // without the scheme
  EXPECT_EQ(guard.check(request), AccessVerdict::NoToken);
  // The authorization still lacks its scheme here, so this shows that the header plays no part
  // once no token is wanted.
  request.wants_token = false;
  EXPECT_EQ(guard.check(request), AccessVerdict::Allowed);
  request.host = "evil.example:8080";
  EXPECT_EQ(guard.check(request), AccessVerdict::WrongHost) << "the page's files too";
}

TEST(AccessGuardTest, RefusesForeignHostsAndCrossSitePostsBeforeTheToken) {
  const AccessGuard guard(AccessToken(kToken), {"127.0.0.1", 8080});
  // The valid token is set on purpose: a right token must not make up for a wrong host.
  RequestFacts request = request_with("evil.example:8080");
  const std::string bearer = std::string("Bearer ") + kToken;
  request.authorization = bearer;
  EXPECT_EQ(guard.check(request), AccessVerdict::WrongHost);

  request.host = "127.0.0.1:8080";
  request.is_post = true;
  // Presence is a fact of its own, which is why the empty origin in the list is refused rather
  // than taken for a missing one.
  request.has_origin = true;
  // Besides a foreign site: "null", which browsers send for an opaque origin, then the right host
  // with the wrong scheme, and the right host with the wrong port. An origin is scheme, host and
  // port together, and all three have to fit.
  for (const char* origin :
       {"http://evil.example", "null", "", "https://127.0.0.1:8080", "http://127.0.0.1:9999"}) {
    request.origin = origin;
    EXPECT_EQ(guard.check(request), AccessVerdict::ForeignOrigin) << origin;
  }
  for (const char* origin : {"http://127.0.0.1:8080", "http://localhost:8080"}) {
    request.origin = origin;
    EXPECT_EQ(guard.check(request), AccessVerdict::Allowed) << origin;
  }
  // A GET carries an Origin only in fetches; it changes nothing, so it is not checked.
  request.is_post = false;
  request.origin = "http://evil.example";
  EXPECT_EQ(guard.check(request), AccessVerdict::Allowed);
}

// With two of them, which one a check reads would be the client's choice: both are refused
// before anything else, whatever they say.
TEST(AccessGuardTest, RefusesARepeatedHostOriginOrAuthorization) {
  const AccessGuard guard(AccessToken(kToken), {"127.0.0.1", 8080});
  RequestFacts request = request_with("127.0.0.1:8080");
  const std::string bearer = std::string("Bearer ") + kToken;
  request.authorization = bearer;
  EXPECT_EQ(guard.check(request), AccessVerdict::Allowed);
  // The host's value is still the one allowed a line earlier, so the flag alone causes the
  // refusal.
  request.repeated_host = true;
  EXPECT_EQ(guard.check(request), AccessVerdict::RepeatedHeader);
  request.repeated_host = false;
  request.has_origin = true;
  request.repeated_origin = true;
  // An origin that a POST is allowed with in the test above, so here too only the repetition can
  // be what is refused.
  request.origin = "http://127.0.0.1:8080";
  EXPECT_EQ(guard.check(request), AccessVerdict::RepeatedHeader);
  // Each flag is cleared before the next is set; otherwise the earlier one would explain the
  // verdict and the new one would go untested.
  request.repeated_origin = false;
  request.repeated_authorization = true;
  EXPECT_EQ(guard.check(request), AccessVerdict::RepeatedHeader);
}

}  // namespace
}  // namespace tvremote
