#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "web/listen_address.hpp"

namespace tvremote {

// The page's address with its token: "http://HOST:PORT/#token=…". The token rides in the
// fragment, which a browser keeps to itself, so it stays out of request lines, logs, proxies
// and Referer headers.
std::string page_url(const ListenAddress& address, std::string_view token);

// Where this machine's own browser opens the page of a server on `bound`: a wildcard through
// loopback. The address alone ("http://HOST:PORT"), and with its token.
std::string local_page_address(const ListenAddress& bound);
std::string local_page_url(const ListenAddress& bound, std::string_view token);

// Whether a server on `bound` can be reached from another machine: a wildcard, or an address
// or name that is not loopback.
bool reaches_beyond_loopback(const ListenAddress& bound);

// The addresses at which a phone on the network opens the page of a server on `bound` (the
// real port), token included: for a wildcard, one per address of this machine's interfaces that
// the wildcard holds (IPv4 before IPv6, loopback and link-local left out, each once); for any
// other address beyond loopback, that address; none for loopback.
std::vector<std::string> phone_urls(const ListenAddress& bound,
                                    const std::vector<std::string>& machine_addresses,
                                    std::string_view token);

enum class StartOutput { Terminal, Other };

// What the app prints when it has started: the address to open on this machine, then the
// phone's addresses and, on a terminal, the QR code of the first of them. `machine_addresses`
// are numeric, IPv6 without brackets.
std::vector<std::string> start_lines(const ListenAddress& bound,
                                     const std::vector<std::string>& machine_addresses,
                                     std::string_view token, StartOutput output);

}  // namespace tvremote
