#pragma once

#include <set>
#include <string>
#include <string_view>

namespace tvremote {

// Interfaces that carry at least one route marked up, read from the text of /proc/net/route
// (IPv4) or /proc/net/ipv6_route. Lines that do not parse are skipped.
std::set<std::string> routed_interfaces_ipv4(std::string_view table);
std::set<std::string> routed_interfaces_ipv6(std::string_view table);

// Interfaces other than loopback that are up and running with an address (getifaddrs).
std::set<std::string> up_interfaces();

// True when an interface other than loopback is up and has a route. A table that cannot be
// read counts as empty.
bool network_reachable();

}  // namespace tvremote
