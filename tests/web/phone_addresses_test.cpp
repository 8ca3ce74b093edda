/*
 * Checks which URLs are offered to a phone, the lines printed at start, and the QR codes that
 * carry a URL. A listen address and a list of interface addresses go in; phone_urls gives the URLs
 * in order of preference, and start_lines gives the text, with a code only for a terminal. The
 * codes are checked by reading them back: the printed one with an external decoder, the page's SVG
 * by rebuilding the module matrix from its path.
 */
#include "web/phone_addresses.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "support/program_run.hpp"
#include "support/terminal_qr.hpp"
#include "web/qr_code.hpp"

namespace tvremote {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// As long as a generated token, 32 hex digits. The length matters to the QR tests, because a
// longer text needs a larger code.
constexpr const char* kToken = "00112233445566778899aabbccddeeff";

// A machine's interfaces as getifaddrs lists them: loopback, link-local, a duplicate, both
// families in mixed order.
const std::vector<std::string> kMachine{"127.0.0.1",    "::1",         "fe80::1c2d:3eff:fe4f:5a6b",
                                        "192.168.1.20", "169.254.7.7", "2001:db8::20",
                                        "10.8.0.3",     "192.168.1.20"};

// An IPv6 host must be passed with its brackets. The port is fixed, so the tests that use this
// have to listen on 8080.
std::string url(std::string_view host) {
  return "http://" + std::string(host) + ":8080/#token=" + kToken;
}

// The expected URLs are compared in order; an empty list means that no phone can reach this listen
// address.
struct UrlCase {
  const char* listen;
  std::vector<std::string> expected;
};

class PhoneUrlsTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(PhoneUrlsTest, NamesEveryAddressThatTheListenHolds) {
  const UrlCase& c = GetParam();
  // Each listen text in the table must parse, as the result is dereferenced directly.
  EXPECT_THAT(phone_urls(*parse_listen_address(c.listen), kMachine, kToken),
              ElementsAreArray(c.expected))
      << c.listen;
}

INSTANTIATE_TEST_SUITE_P(
    PhoneAddresses, PhoneUrlsTest,
    ::testing::Values(UrlCase{"0.0.0.0:8080", {url("192.168.1.20"), url("10.8.0.3")}},
                      // IPv4 first: a phone on a home network has it more surely than IPv6.
                      UrlCase{"[::]:8080",
                              {url("192.168.1.20"), url("10.8.0.3"), url("[2001:db8::20]")}},
                      UrlCase{"192.168.1.20:8080", {url("192.168.1.20")}},
                      UrlCase{"livingroom.local:8080", {url("livingroom.local")}},
                      UrlCase{"127.0.0.1:8080", {}}, UrlCase{"127.0.0.2:8080", {}},
                      UrlCase{"[::1]:8080", {}}, UrlCase{"localhost:8080", {}}));

TEST(PhoneAddressesTest, AWildcardWithoutANetworkSaysSo) {
  const std::vector<std::string> lines =
      start_lines({"0.0.0.0", 8080}, {"127.0.0.1", "fe80::1"}, kToken, StartOutput::Terminal);
  // A wildcard is no address to open, so the first line names loopback, which works on this
  // machine in any case.
  EXPECT_THAT(lines, ElementsAre("tvremote: open " + url("127.0.0.1"),
                                 ::testing::HasSubstr("no address of this machine reaches a "
                                                      "phone")));
}

TEST(PhoneAddressesTest, LoopbackPrintsTheOneAddressAndNoCode) {
  EXPECT_THAT(start_lines({"127.0.0.1", 8080}, kMachine, kToken, StartOutput::Terminal),
              ElementsAre("tvremote: open " + url("127.0.0.1")));
  // For the IPv6 wildcard the local line uses [::1]. The phone lines keep the order of phone_urls,
  // and neither the caption nor a code follows them.
  EXPECT_THAT(
      start_lines({"::", 8080}, kMachine, kToken, StartOutput::Other),
      ElementsAre("tvremote: open " + url("[::1]"),
                  "tvremote: on a phone on the same network, open", "  " + url("192.168.1.20"),
                  "  " + url("10.8.0.3"), "  " + url("[2001:db8::20]")))
      << "no code when the output is not a terminal";
}

// The terminal's code, read back by a real decoder from a picture of the printed lines.
std::vector<std::string> printed_code(const std::vector<std::string>& lines) {
  // Everything after the caption counts as the code, so the code has to be the last thing printed.
  // Without a caption the expectation fails and an empty list comes back, which keeps caption + 1
  // from stepping past the end.
  const auto caption =
      std::find(lines.begin(), lines.end(), "tvremote: or point the phone's camera at this code:");
  EXPECT_NE(caption, lines.end());
  return caption == lines.end() ? std::vector<std::string>{}
                                : std::vector<std::string>(caption + 1, lines.end());
}

TEST(PhoneAddressesTest, TheTerminalsCodeReadsAsTheFirstPhoneAddress) {
  const auto zbarimg = testing_support::find_program("zbarimg");
  if (!zbarimg) GTEST_SKIP() << "zbar-tools' zbarimg is not installed (scripts/deps --test)";
  for (const ListenAddress& listen :
       {ListenAddress{"0.0.0.0", 8080}, ListenAddress{"192.168.1.20", 8080}}) {
    const std::vector<std::string> code =
        printed_code(start_lines(listen, kMachine, kToken, StartOutput::Terminal));
    EXPECT_EQ(testing_support::decode_terminal_qr(*zbarimg, code), url("192.168.1.20"))
        << listen.to_string();
  }
  // The longest address a phone gets: a full IPv6 one.
  const std::string longest =
      "http://[2001:db8:1234:5678:9abc:def0:1234:5678]:65535/#token=" + std::string(kToken);
  const Expected<QrMatrix> matrix = make_qr(longest);
  ASSERT_TRUE(matrix.ok()) << matrix.error();
  EXPECT_EQ(testing_support::decode_terminal_qr(*zbarimg, qr_terminal_lines(*matrix)), longest);
  // The quiet zone, the blank margin a reader needs, lies on both sides and so counts twice.
  EXPECT_LE(matrix->size + 2 * kQrQuietZone, 45) << "fits a terminal of 80 columns, 25 lines";
}

TEST(QrCodeTest, ThePagesPictureDrawsTheSameModules) {
  const Expected<QrMatrix> matrix = make_qr(url("192.168.1.20"));
  ASSERT_TRUE(matrix.ok());
  const std::string svg = qr_svg(*matrix, "QR code of <the address>");
  EXPECT_THAT(svg, ::testing::HasSubstr("aria-label=\"QR code of &lt;the address&gt;\""));
  std::vector<bool> drawn(matrix->dark.size(), false);
  // Each dark module is expected as its own unit square: move to x y, one right, one down, one
  // left, close.
  const std::regex module("M(\\d+) (\\d+)h1v1h-1z");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), module); it != std::sregex_iterator();
       ++it) {
    // Picture coordinates include the margin, matrix coordinates do not: the matrix's top left
    // module is drawn at (kQrQuietZone, kQrQuietZone).
    const int x = std::stoi((*it)[1]) - kQrQuietZone;
    const int y = std::stoi((*it)[2]) - kQrQuietZone;
    ASSERT_TRUE(x >= 0 && y >= 0 && x < matrix->size && y < matrix->size);
    // Modules are stored row by row. The assertion above keeps the index in range, so a square
    // drawn in the margin fails there instead of writing outside the vector.
    drawn[static_cast<std::size_t>(y * matrix->size + x)] = true;
  }
  // Comparing the whole vectors catches a missing square as well as one too many.
  EXPECT_EQ(drawn, matrix->dark);
}

}  // namespace
}  // namespace tvremote
