/*
 * Decides whether a web request may be served, giving the first objection found as the verdict.
 * The constructor lowercases the machine's name and turns its addresses into bytes once; check()
 * then only reads that state, passing a request through the header, host, origin and token tests
 * in turn. The origin test strips the scheme and reuses the host test, so both accept the same
 * hosts and port.
 */
#include "web/access_guard.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace tvremote {
namespace {

std::string lowercase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool is_wildcard(std::string_view host) {
  return host == "0.0.0.0" || host == "::";
}

// The address's bytes, an IPv4 one as IPv4-mapped IPv6, so that every spelling of one address
// compares equal; none for a name.
std::optional<std::array<unsigned char, 16>> address_bytes(const std::string& host) {
  std::array<unsigned char, 16> address{};
  if (inet_pton(AF_INET6, host.c_str(), address.data()) == 1) return address;
  std::array<unsigned char, 4> v4{};
  if (inet_pton(AF_INET, host.c_str(), v4.data()) != 1) return std::nullopt;
  address.fill(0);
  address[10] = 0xff;
  address[11] = 0xff;
  std::copy(v4.begin(), v4.end(), address.begin() + 12);
  return address;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

AccessGuard::AccessGuard(AccessToken token, ListenAddress bound, MachineNames machine)
    : token_(std::move(token)), bound_(std::move(bound)), host_name_(lowercase(machine.host_name)) {
  for (const std::string& address : machine.addresses) {
    // An address that does not parse is dropped and so matches no request.
    if (const auto bytes = address_bytes(address)) addresses_.push_back(*bytes);
  }
}

AccessVerdict AccessGuard::check(const RequestFacts& request) const {
  if (request.repeated_host || request.repeated_origin || request.repeated_authorization) {
    return AccessVerdict::RepeatedHeader;
  }
  if (!allows_host(request.host)) return AccessVerdict::WrongHost;
  // A POST without an Origin header passes this step; other methods are not tested for origin.
  if (request.is_post && request.has_origin && !allows_origin(request.origin)) {
    return AccessVerdict::ForeignOrigin;
  }
  return !request.wants_token || carries_token(request) ? AccessVerdict::Allowed
                                                        : AccessVerdict::NoToken;
}

bool AccessGuard::carries_token(const RequestFacts& request) const {
  // The scheme's name is case-insensitive; the token is not.
  constexpr std::string_view kBearer = "bearer ";
  // The prefix match proves at least seven characters, without which the second substr could
  // throw.
  return lowercase(request.authorization.substr(0, kBearer.size())) == kBearer &&
         token_.matches(trim(request.authorization.substr(kBearer.size())));
}

bool AccessGuard::allows_host(std::string_view host_header) const {
  // Browsers leave out the default port.
  std::string with_port(host_header);
  // "[::1]" has colons but no port, so its closing bracket decides: it becomes "[::1]:80". An
  // empty header has no colon, so back() is not reached.
  if (with_port.find(':') == std::string::npos || with_port.back() == ']') with_port += ":80";
  const auto parsed = parse_listen_address(with_port);
  if (!parsed.ok() || parsed->port != bound_.port) return false;
  const std::string host = lowercase(parsed->host);
  if (host == "localhost" || host == "127.0.0.1" || host == "::1") return true;
  if (host == lowercase(bound_.host) || names_this_machine(host)) return true;
  const auto bytes = address_bytes(host);
  if (!bytes) return false;
  // On a wildcard bind any literal address will do; names were already turned down above.
  return is_wildcard(bound_.host) ||
         std::find(addresses_.begin(), addresses_.end(), *bytes) != addresses_.end();
}

bool AccessGuard::names_this_machine(const std::string& host) const {
  constexpr std::string_view kLocalDomain = ".local";
  if (host_name_.empty()) return false;
  // The size test allows nothing between name and suffix: for "tv", "tv.local" matches but
  // "tv.x.local" does not.
  return host == host_name_ || (host.size() == host_name_.size() + kLocalDomain.size() &&
                                host.starts_with(host_name_) && host.ends_with(kLocalDomain));
}

bool AccessGuard::allows_origin(std::string_view origin) const {
  constexpr std::string_view kScheme = "http://";
  if (lowercase(origin.substr(0, kScheme.size())) != kScheme) return false;
  return allows_host(origin.substr(kScheme.size()));
}

}  // namespace tvremote
