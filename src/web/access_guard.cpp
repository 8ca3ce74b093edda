#include "web/access_guard.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>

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

bool is_ip_literal(const std::string& host) {
  std::array<unsigned char, 16> address{};
  return inet_pton(AF_INET, host.c_str(), address.data()) == 1 ||
         inet_pton(AF_INET6, host.c_str(), address.data()) == 1;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

AccessGuard::AccessGuard(AccessToken token, ListenAddress bound)
    : token_(std::move(token)), bound_(std::move(bound)) {}

AccessVerdict AccessGuard::check(const RequestFacts& request) const {
  if (request.repeated_host || request.repeated_origin || request.repeated_authorization) {
    return AccessVerdict::RepeatedHeader;
  }
  if (!allows_host(request.host)) return AccessVerdict::WrongHost;
  if (request.is_post && request.has_origin && !allows_origin(request.origin)) {
    return AccessVerdict::ForeignOrigin;
  }
  return !request.wants_token || carries_token(request) ? AccessVerdict::Allowed
                                                        : AccessVerdict::NoToken;
}

bool AccessGuard::carries_token(const RequestFacts& request) const {
  // The scheme's name is case-insensitive; the token is not.
  constexpr std::string_view kBearer = "bearer ";
  return lowercase(request.authorization.substr(0, kBearer.size())) == kBearer &&
         token_.matches(trim(request.authorization.substr(kBearer.size())));
}

bool AccessGuard::allows_host(std::string_view host_header) const {
  // Browsers leave out the default port.
  std::string with_port(host_header);
  if (with_port.find(':') == std::string::npos || with_port.back() == ']') with_port += ":80";
  const auto parsed = parse_listen_address(with_port);
  if (!parsed.ok() || parsed->port != bound_.port) return false;
  const std::string host = lowercase(parsed->host);
  if (host == "localhost" || host == "127.0.0.1" || host == "::1") return true;
  if (host == lowercase(bound_.host)) return true;
  return is_wildcard(bound_.host) && is_ip_literal(host);
}

bool AccessGuard::allows_origin(std::string_view origin) const {
  constexpr std::string_view kScheme = "http://";
  if (lowercase(origin.substr(0, kScheme.size())) != kScheme) return false;
  return allows_host(origin.substr(kScheme.size()));
}

}  // namespace tvremote
