/*
 * Judges from the kernel's own tables, without sending anything, whether this machine has a usable
 * network. The IPv4 and IPv6 route tables are reduced by one shared parser to the names of
 * interfaces with an active route, and these are compared with the interfaces that getifaddrs
 * reports as running. One name in both sets is enough.
 */
#include "runtime/os/network_reachability.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace tvremote {
namespace {

std::vector<std::string> fields_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

// Route flags are written in hexadecimal; an unreadable field counts as no flags.
unsigned long flags_of(const std::string& field) {
  // std::stoul throws on text without a leading number and on overflow. For example, "0003" reads
  // as 3, which contains RTF_UP (1).
  try {
    return std::stoul(field, nullptr, 16);
  } catch (const std::exception&) {
    return 0;
  }
}

std::set<std::string> interfaces_with_up_routes(std::string_view table, std::size_t iface_field,
                                                std::size_t flags_field, bool skip_header) {
  std::set<std::string> interfaces;
  std::istringstream lines{std::string(table)};
  std::string line;
  if (skip_header) std::getline(lines, line);
  while (std::getline(lines, line)) {
    const std::vector<std::string> fields = fields_of(line);
    // The larger of the two indexes must exist: an IPv4 line (fields 0 and 3) needs at least four
    // fields, an IPv6 line (9 and 8) at least ten.
    if (fields.size() <= std::max(iface_field, flags_field)) continue;
    if ((flags_of(fields[flags_field]) & RTF_UP) != 0) interfaces.insert(fields[iface_field]);
  }
  return interfaces;
}

std::string read_file(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  // If the file did not open, nothing is inserted and the result is an empty string, which the
  // parser turns into no interfaces.
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT, after a header line.
std::set<std::string> routed_interfaces_ipv4(std::string_view table) {
  return interfaces_with_up_routes(table, 0, 3, true);
}

// Destination, its length, source, its length, next hop, metric, use count, reference count,
// flags, interface; no header line.
std::set<std::string> routed_interfaces_ipv6(std::string_view table) {
  return interfaces_with_up_routes(table, 9, 8, false);
}

std::set<std::string> up_interfaces() {
  std::set<std::string> interfaces;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return interfaces;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    const unsigned flags = entry->ifa_flags;
    // getifaddrs may list an interface without an address, so `ifa_addr` can be null. An interface
    // with several addresses has several entries, which the set folds into one name.
    const bool usable = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 &&
                        (flags & IFF_LOOPBACK) == 0 && entry->ifa_addr != nullptr;
    if (usable) interfaces.insert(entry->ifa_name);
  }
  freeifaddrs(list);
  return interfaces;
}

bool network_reachable() {
  const std::set<std::string> up = up_interfaces();
  if (up.empty()) return false;
  std::set<std::string> routed = routed_interfaces_ipv4(read_file("/proc/net/route"));
  routed.merge(routed_interfaces_ipv6(read_file("/proc/net/ipv6_route")));
  // Loopback may well have routes of its own; they do not count here, because up_interfaces()
  // leaves that interface out.
  for (const std::string& name : routed) {
    if (up.contains(name)) return true;
  }
  return false;
}

}  // namespace tvremote
