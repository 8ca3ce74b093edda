/*
 * Reads values out of a request's query and builds the head of an HTTP/1.1 answer. A lookup splits
 * the query while it is still encoded and decodes just the value it found, so an encoded ampersand
 * or equals sign inside a value does not split it. The head takes its status, type and length from
 * the response, then the response's own headers, then a fixed set of security headers.
 */
#include "web/web_message.hpp"

namespace tvremote {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      // Both digits must be there and be hexadecimal; otherwise the percent sign is kept as it
      // came. "%41" gives 4 * 16 + 1 = 65, the letter A, while "%4" and "%zz" stay unchanged.
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
               hex_value(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      // Skips the two digits; the loop's own step passes the percent sign.
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// The raw value of the first `name` in a query; false when there is none.
bool find_query(std::string_view query, std::string_view name, std::string_view& value) {
  while (!query.empty()) {
    // When no ampersand is left, find returns npos, and min turns that into the rest of the query.
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, end);
    const std::size_t equals = std::min(pair.find('='), pair.size());
    // The name is compared as sent, without decoding. In "a=1&b", looking for "b" succeeds with an
    // empty value.
    if (pair.substr(0, equals) == name) {
      value = pair.substr(std::min(equals + 1, pair.size()));
      return true;
    }
    query.remove_prefix(std::min(end + 1, query.size()));
  }
  return false;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 303:
      return "See Other";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 413:
      return "Content Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Unknown";
  }
}

}  // namespace

std::string WebRequest::query_value(std::string_view name) const {
  std::string_view value;
  // A missing name and an empty value give the same result, so callers cannot tell them apart.
  return find_query(query, name, value) ? percent_decoded(value) : std::string();
}

std::string response_head(const WebResponse& response, bool keep_alive) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                     std::string(reason_phrase(response.status)) + "\r\n";
  const auto add = [&head](std::string_view name, std::string_view value) {
    head.append(name).append(": ").append(value).append("\r\n");
  };
  if (!response.content_type.empty()) add("Content-Type", response.content_type);
  // The length comes from body() even when `head_only` is set, so HEAD reports the same length as
  // GET.
  if (!response.open_ended) add("Content-Length", std::to_string(response.body().size()));
  for (const auto& [name, value] : response.headers) add(name, value);
  add("X-Content-Type-Options", "nosniff");
  add("X-Frame-Options", "DENY");
  add("Referrer-Policy", "no-referrer");
  add("Content-Security-Policy",
      // blob: images are the page's own: the phone's QR code, drawn as an image so that the
      // server's SVG is never parsed into the page.
      "default-src 'self'; img-src 'self' blob:; frame-ancestors 'none'; base-uri 'none'; "
      "form-action 'none'");
  // A body without a length ends when the connection does, so an event stream rules out keep-alive
  // whatever the caller asks for.
  add("Connection", keep_alive && !response.close && !response.open_ended ? "keep-alive" : "close");
  head += "\r\n";
  return head;
}

}  // namespace tvremote
