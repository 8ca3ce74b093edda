/*
 * Turns the text of MQTT settings into checked values. A broker URL goes through parse_mqtt_url,
 * which stores an IPv6 host without its brackets, and broker_url puts them back. Node ids and
 * topic prefixes are either returned unchanged or refused with an error quoting them, never
 * repaired. default_node_id instead bends any host name into an id that checked_node_id accepts.
 * The functions share no state and can be called in any order.
 */
#include "app/mqtt/mqtt_settings.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace tvremote {
namespace {

constexpr std::size_t kMaxNodeId = 64;
constexpr std::size_t kMaxHostPart = 40;

bool node_id_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

Error bad_url(std::string_view url, std::string_view why) {
  return Error{"MQTT broker \"" + std::string(url) + "\": " + std::string(why) +
               "; use mqtt://HOST[:PORT] or mqtts://HOST[:PORT]"};
}

}  // namespace

Expected<MqttBroker> parse_mqtt_url(std::string_view url) {
  MqttBroker broker;
  std::string_view rest = url;
  if (rest.starts_with("mqtt://")) {
    rest.remove_prefix(7);
  } else if (rest.starts_with("mqtts://")) {
    rest.remove_prefix(8);
    broker.tls = true;
    broker.port = 8883;
  } else {
    return bad_url(url, "unknown scheme");
  }
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.find_first_of("/?#@") != std::string_view::npos)
    return bad_url(url, "only a host and a port may follow the scheme");
  std::string_view host = rest;
  std::optional<std::string_view> port;
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return bad_url(url, "an IPv6 address lacks its ']'");
    host = rest.substr(1, close - 1);
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) return bad_url(url, "junk after the address");
    if (!after.empty()) port = after.substr(1);
  } else if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    // The split was at the last colon, so a colon left in the host means a bare IPv6 address:
    // "::1" gives host ":" and port "1".
    if (host.find(':') != std::string_view::npos)
      return bad_url(url, "an IPv6 address goes in brackets");
  }
  if (host.empty()) return bad_url(url, "names no host");
  // Without a port the scheme's default stays, but "host:" has an empty one and is refused.
  // Parsing must also reach the end of the text, so "80x" fails although 80 was read.
  if (port) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port->data(), port->data() + port->size(), value);
    if (port->empty() || error != std::errc() || end != port->data() + port->size() || value == 0 ||
        value > 65535)
      return bad_url(url, "the port must be a number from 1 to 65535");
    broker.port = static_cast<std::uint16_t>(value);
  }
  broker.host = std::string(host);
  return broker;
}

std::string broker_url(const MqttBroker& broker) {
  const bool ipv6 = broker.host.find(':') != std::string::npos;
  return std::string(broker.tls ? "mqtts://" : "mqtt://") + (ipv6 ? "[" : "") + broker.host +
         (ipv6 ? "]" : "") + ":" + std::to_string(broker.port);
}

Expected<std::string> checked_node_id(std::string_view node_id) {
  if (node_id.empty() || node_id.size() > kMaxNodeId ||
      !std::ranges::all_of(node_id, node_id_character))
    return Error{"node_id \"" + std::string(node_id) +
                 "\" must be 1 to 64 characters of a-z, 0-9, '_' and '-'"};
  return std::string(node_id);
}

Expected<std::string> checked_topic_prefix(std::string_view prefix) {
  // The empty test comes first because front() and back() need at least one character.
  const bool bad = prefix.empty() || prefix.find_first_of("+#") != std::string_view::npos ||
                   prefix.front() == '/' || prefix.back() == '/' ||
                   prefix.find("//") != std::string_view::npos ||
                   prefix.find('\0') != std::string_view::npos;
  if (bad)
    return Error{"topic \"" + std::string(prefix) +
                 "\" must be levels joined by '/', with no wildcard (+ #) and no empty level"};
  return std::string(prefix);
}

std::string default_node_id(std::string_view host_name, const std::filesystem::path& data_dir) {
  std::string id;
  // Cutting at 40 leaves room for the 7-character suffix: at most 47 characters, within the 64 of
  // checked_node_id. A character of several bytes becomes one '-' per byte.
  for (const char c : host_name.substr(0, kMaxHostPart)) {
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    id += node_id_character(lower) ? lower : '-';
  }
  if (id.empty()) id = "tvremote";
  // FNV-1a: the same directory gives the same id on every run and every build.
  std::uint32_t hash = 2166136261u;
  std::filesystem::path dir = data_dir.lexically_normal();
  if (!dir.has_filename()) dir = dir.parent_path();  // "/d/" is "/d"
  for (const char c : dir.string()) {
    // The cast keeps bytes above 127 from being sign-extended into the hash's upper bits; the
    // multiplication wraps modulo 2^32.
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  char suffix[16];
  // Only the low 24 bits are kept, padded with zeros to six digits, so the suffix length is
  // constant.
  std::snprintf(suffix, sizeof suffix, "-%06x", hash & 0xffffffu);
  return id + suffix;
}

}  // namespace tvremote
