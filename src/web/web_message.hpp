#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvremote {

// A request as the routes see it, read and checked by the server: the head within its limits,
// the body within its cap. Internal to src/web.
struct WebRequest {
  std::string method;  // "GET", "POST", …
  std::string path;    // the target up to '?'
  std::string query;   // after '?', as sent
  std::string host;
  std::size_t host_headers = 0;
  std::string origin;
  std::size_t origin_headers = 0;
  std::string authorization;
  std::size_t authorization_headers = 0;
  std::string body;

  // The first value of `name` in the query, percent-decoded; empty when absent.
  std::string query_value(std::string_view name) const;
};

// An answer. The body is either text of its own or a view of bytes that `keep` (or the program,
// for embedded files) keeps alive.
struct WebResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string text;
  std::string_view view;
  std::shared_ptr<const void> keep;
  // Close the connection after this answer (the request could not be read whole).
  bool close = false;
  // An event stream: no length; the body goes on until the connection ends.
  bool open_ended = false;
  // The answer to HEAD: the head as GET's, its Content-Length included, and no body.
  bool head_only = false;

  std::string_view body() const { return view.data() != nullptr ? view : std::string_view(text); }
};

// The status line and the header block, ending in the empty line; the security headers that
// every answer carries are added here.
std::string response_head(const WebResponse& response, bool keep_alive);

}  // namespace tvremote
