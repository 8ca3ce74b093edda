/*
 * Turns "HOST:PORT" text into a ListenAddress and back. Brackets around an IPv6 host exist only in
 * the text: parsing strips them and url_host() puts them back.
 */
#include "web/listen_address.hpp"

#include <charconv>

namespace tvremote {

std::string ListenAddress::url_host() const {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

std::string ListenAddress::to_string() const {
  return url_host() + ":" + std::to_string(port);
}

Expected<ListenAddress> parse_listen_address(std::string_view text) {
  const auto bad = [&](std::string_view why) {
    return Error{"listen address \"" + std::string(text) + "\" " + std::string(why) +
                 " (expected HOST:PORT, e.g. 127.0.0.1:8080)"};
  };
  // The last colon splits off the port, since an IPv6 host has colons of its own: "[::1]:8080"
  // gives "[::1]" and "8080".
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return bad("has no port");
  std::string_view host = text.substr(0, colon);
  const std::string_view port_text = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return bad("needs brackets around an IPv6 host");
  }
  if (host.empty()) return bad("has no host");
  unsigned port = 0;
  const auto [end, error] =
      std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  // from_chars stops at the first non-digit, so "80x" is caught by `end`. The range is checked
  // before the cast, which would turn 65536 into 0.
  if (port_text.empty() || error != std::errc{} || end != port_text.data() + port_text.size() ||
      port > 65535) {
    return bad("has a port that is not a number from 0 to 65535");
  }
  return ListenAddress{std::string(host), static_cast<std::uint16_t>(port)};
}

}  // namespace tvremote
