#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "web/access_token.hpp"
#include "web/listen_address.hpp"

namespace tvremote {

// What the guard needs to know of a request; empty views stand for absent headers.
struct RequestFacts {
  bool is_post = false;
  std::string_view host;                // Host header
  bool repeated_host = false;           // more than one Host header
  bool has_origin = false;              // an Origin header, even an empty one, was sent
  bool repeated_origin = false;         // more than one Origin header
  bool repeated_authorization = false;  // more than one Authorization header
  std::string_view origin;              // Origin header
  bool wants_token = true;              // false for the page's own files
  std::string_view authorization;       // Authorization header
};

enum class AccessVerdict {
  Allowed,
  // 400: two Host, Origin or Authorization headers; which one a check read would be the
  // client's choice.
  RepeatedHeader,
  WrongHost,      // 403: a name the server does not serve (DNS rebinding)
  ForeignOrigin,  // 403: a POST made by another site's page
  NoToken,        // 401: no valid token in the Authorization header
};

// What the machine is known by on its network, gathered once at start: a page opened by name
// or by any of these addresses is served.
struct MachineNames {
  std::string host_name;               // the system's host name, e.g. "livingroom"
  std::vector<std::string> addresses;  // numeric, of every interface; IPv6 without brackets
};

// Decides who may talk to the server. Only names of this machine are served (localhost, its host
// name as NAME and NAME.local, the name it listens on), so a page of another site whose name was
// rebound to 127.0.0.1 is refused; so are its own addresses, and with the server on a wildcard
// address any literal IP address (a literal cannot be rebound, and one that is not the
// machine's own still reaches it through a forwarded port). The
// token comes only as a header, which a browser never adds by itself: a form, a beacon or a
// link of another site's page cannot carry it, and a script of one cannot send it without the
// CORS consent that this server never gives.
class AccessGuard {
 public:
  // `bound` is the address as bound, with the real port.
  AccessGuard(AccessToken token, ListenAddress bound, MachineNames machine = {});

  AccessVerdict check(const RequestFacts& request) const;

  bool allows_host(std::string_view host_header) const;
  bool allows_origin(std::string_view origin) const;

 private:
  bool carries_token(const RequestFacts& request) const;

  bool names_this_machine(const std::string& host) const;

  AccessToken token_;
  ListenAddress bound_;
  std::string host_name_;  // lowercase
  std::vector<std::array<unsigned char, 16>> addresses_;
};

}  // namespace tvremote
