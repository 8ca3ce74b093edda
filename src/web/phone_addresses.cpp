/*
 * Works out which URLs open the page, on this machine and on a phone, and puts them into the lines
 * printed at start. Hosts are parsed as numeric addresses to tell loopback and link-local ones
 * from those a phone may reach. start_lines ties it together: the local URL first, then the
 * phone's URLs, then a QR code of the first of these. Nothing here looks up a name or queries the
 * network interfaces; the caller passes the machine's addresses in.
 */
#include "web/phone_addresses.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>

#include "web/qr_code.hpp"

namespace tvremote {
namespace {

enum class Family { V4, V6, None };

// `bytes` is in network order; an IPv4 address fills the first four.
struct Numeric {
  Family family = Family::None;
  std::array<unsigned char, 16> bytes{};
};

// inet_pton takes numeric text only, so a name such as "localhost", or an IPv6 address in
// brackets, gives Family::None.
Numeric numeric(const std::string& host) {
  Numeric parsed;
  if (inet_pton(AF_INET, host.c_str(), parsed.bytes.data()) == 1) {
    parsed.family = Family::V4;
  } else if (inet_pton(AF_INET6, host.c_str(), parsed.bytes.data()) == 1) {
    parsed.family = Family::V6;
  }
  return parsed;
}

bool is_loopback(const Numeric& address) {
  if (address.family == Family::V4) return address.bytes[0] == 127;
  if (address.family != Family::V6) return false;
  return std::all_of(address.bytes.begin(), address.bytes.end() - 1,
                     [](unsigned char byte) { return byte == 0; }) &&
         address.bytes[15] == 1;
}

// 169.254.0.0/16 and fe80::/10: an address that means something only on its own link, and
// that a browser cannot open without naming the interface.
bool is_link_local(const Numeric& address) {
  if (address.family == Family::V4) return address.bytes[0] == 169 && address.bytes[1] == 254;
  // The mask keeps the top two bits of the second byte, so fe80 to febf match (0xbf & 0xc0 is
  // 0x80) and fec0 does not.
  return address.family == Family::V6 && address.bytes[0] == 0xfe &&
         (address.bytes[1] & 0xc0) == 0x80;
}

bool is_wildcard(std::string_view host) {
  return host == "0.0.0.0" || host == "::";
}

std::vector<std::string> wildcard_urls(const ListenAddress& bound,
                                       const std::vector<std::string>& machine_addresses,
                                       std::string_view token) {
  std::vector<std::string> v4;
  std::vector<std::string> v6;
  for (const std::string& address : machine_addresses) {
    const Numeric parsed = numeric(address);
    if (parsed.family == Family::None || is_loopback(parsed) || is_link_local(parsed)) continue;
    // 0.0.0.0 holds IPv4 alone; :: holds both families.
    if (parsed.family == Family::V6 && bound.host != "::") continue;
    std::vector<std::string>& family = parsed.family == Family::V4 ? v4 : v6;
    std::string url = page_url(ListenAddress{address, bound.port}, token);
    // Searching one family's list is enough, as an IPv4 and an IPv6 URL are never equal. The order
    // of machine_addresses is kept.
    if (std::find(family.begin(), family.end(), url) == family.end()) {
      family.push_back(std::move(url));
    }
  }
  // IPv4 goes first, which also decides the QR code: start_lines draws the front URL.
  v4.insert(v4.end(), v6.begin(), v6.end());
  return v4;
}

}  // namespace

std::string page_url(const ListenAddress& address, std::string_view token) {
  return "http://" + address.to_string() + "/#token=" + std::string(token);
}

std::string local_page_address(const ListenAddress& bound) {
  if (bound.host == "0.0.0.0")
    return "http://" + ListenAddress{"127.0.0.1", bound.port}.to_string();
  if (bound.host == "::") return "http://" + ListenAddress{"::1", bound.port}.to_string();
  return "http://" + bound.to_string();
}

std::string local_page_url(const ListenAddress& bound, std::string_view token) {
  return local_page_address(bound) + "/#token=" + std::string(token);
}

bool reaches_beyond_loopback(const ListenAddress& bound) {
  if (is_wildcard(bound.host)) return true;
  const Numeric parsed = numeric(bound.host);
  // A name is not resolved; any but "localhost" is taken to be reachable.
  if (parsed.family == Family::None) return bound.host != "localhost";
  return !is_loopback(parsed);
}

std::vector<std::string> phone_urls(const ListenAddress& bound,
                                    const std::vector<std::string>& machine_addresses,
                                    std::string_view token) {
  if (is_wildcard(bound.host)) return wildcard_urls(bound, machine_addresses, token);
  if (!reaches_beyond_loopback(bound)) return {};
  return {page_url(bound, token)};
}

std::vector<std::string> start_lines(const ListenAddress& bound,
                                     const std::vector<std::string>& machine_addresses,
                                     std::string_view token, StartOutput output) {
  const std::string local = local_page_url(bound, token);
  std::vector<std::string> lines{"tvremote: open " + local};
  if (!reaches_beyond_loopback(bound)) return lines;
  const std::vector<std::string> phone = phone_urls(bound, machine_addresses, token);
  // Empty only for a wildcard, since any other address that gets this far yields its own URL.
  if (phone.empty()) {
    lines.emplace_back(
        "tvremote: no address of this machine reaches a phone: no network interface beyond "
        "loopback is up");
    return lines;
  }
  // For a specific address the phone's only URL equals the local one, already printed above. For a
  // wildcard they differ, as the local URL is a loopback one.
  if (phone != std::vector<std::string>{local}) {
    lines.emplace_back("tvremote: on a phone on the same network, open");
    for (const std::string& url : phone) lines.push_back("  " + url);
  }
  // The drawn code contains colour escape sequences, so it is left out when the output is not a
  // terminal.
  if (output != StartOutput::Terminal) return lines;
  // A URL of a few dozen bytes always fits a QR code; a failure leaves the printed addresses.
  const Expected<QrMatrix> code = make_qr(phone.front());
  if (!code) return lines;
  lines.emplace_back("tvremote: or point the phone's camera at this code:");
  const std::vector<std::string> drawn = qr_terminal_lines(*code);
  lines.insert(lines.end(), drawn.begin(), drawn.end());
  return lines;
}

}  // namespace tvremote
