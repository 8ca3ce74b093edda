#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/expected.hpp"

namespace tvremote {

// Where the web server listens. `host` is an IP address or a name, without brackets; port 0
// asks the system for a free port.
struct ListenAddress {
  std::string host;
  std::uint16_t port = 0;

  // "127.0.0.1:8080", "[::1]:8080": the form a Host header and a URL use.
  std::string to_string() const;
  // The host as a URL writes it: an IPv6 address in brackets.
  std::string url_host() const;
  bool operator==(const ListenAddress&) const = default;
};

// "HOST:PORT", with an IPv6 host in brackets ("[::1]:8080").
Expected<ListenAddress> parse_listen_address(std::string_view text);

}  // namespace tvremote
