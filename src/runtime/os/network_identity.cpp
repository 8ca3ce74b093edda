/*
 * Gathers the host name and the numeric addresses of the interfaces that are up; a part that
 * cannot be read stays empty and does not stop the rest.
 */
#include "runtime/os/network_identity.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <array>
#include <climits>

namespace tvremote {
namespace {

std::string host_name() {
  // The last byte is not offered to gethostname and stays zero, so even a cut-off name is
  // terminated.
  std::array<char, HOST_NAME_MAX + 1> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

std::string numeric(const sockaddr* address) {
  std::array<char, INET6_ADDRSTRLEN> text{};
  const void* bytes = nullptr;
  if (address->sa_family == AF_INET) {
    bytes = &reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
  } else if (address->sa_family == AF_INET6) {
    bytes = &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
  } else {
    // Other address families give an empty string, which the caller skips.
    return {};
  }
  if (inet_ntop(address->sa_family, bytes, text.data(), text.size()) == nullptr) return {};
  return text.data();
}

}  // namespace

NetworkIdentity read_network_identity() {
  NetworkIdentity identity{host_name(), {}};
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return identity;
  for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, which numeric would dereference.
    if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0) continue;
    std::string address = numeric(entry->ifa_addr);
    if (!address.empty()) identity.addresses.push_back(std::move(address));
  }
  freeifaddrs(interfaces);
  return identity;
}

}  // namespace tvremote
