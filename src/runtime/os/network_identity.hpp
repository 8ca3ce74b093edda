#pragma once

#include <string>
#include <vector>

namespace tvremote {

// What this machine is known by on its networks.
struct NetworkIdentity {
  std::string host_name;  // empty when the system has none
  // The numeric address of every interface that is up (IPv6 without brackets, nor a zone), in
  // the system's order; loopback and link-local included.
  std::vector<std::string> addresses;
};

// Asks the system once; an interface listing that fails leaves the addresses empty.
NetworkIdentity read_network_identity();

}  // namespace tvremote
