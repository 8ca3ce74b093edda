/*
 * Builds the answers the server gives and picks one for each request, without sending anything.
 * guard_request turns the access guard's verdict into a refusal or nothing. route_request offers
 * the request to the API routes, then to the page files, and otherwise keeps a 404. No state is
 * kept between calls.
 */
#include "web/page_assets.hpp"
#include "web/routes.hpp"
#include "web/snapshot.hpp"

namespace tvremote {
namespace {

// Counted in bytes, without the ellipsis: a 200-byte path is echoed as its first 80 bytes plus
// "…". The cut may split a UTF-8 character; dump_json then writes U+FFFD for the broken bytes.
constexpr std::size_t kMaxEchoed = 80;

// `text` must already be valid JSON, as it is sent unchanged.
WebResponse json_text_response(int status, std::string text) {
  WebResponse response;
  response.status = status;
  response.content_type = "application/json";
  response.headers.emplace_back("Cache-Control", "no-store");
  response.text = std::move(text);
  return response;
}

}  // namespace

WebResponse json_response(int status, const nlohmann::ordered_json& body) {
  return json_text_response(status, dump_json(body));
}

// Digits need no escaping, so joining strings gives valid JSON: version 7 becomes {"version":7}.
WebResponse version_response(std::uint64_t version) {
  return json_text_response(200, "{\"version\":" + std::to_string(version) + "}");
}

// The message passes through dump_json, so quotes in echoed client text come out escaped.
WebResponse error_response(int status, std::string_view message) {
  return json_response(status, {{"error", message}});
}

// `snapshot` must not be null. The body is a view of text the snapshot holds, so `keep` has to
// travel with it.
WebResponse snapshot_response(const SnapshotPtr& snapshot) {
  WebResponse response;
  response.content_type = "application/json";
  response.headers.emplace_back("Cache-Control", "no-store");
  response.view = snapshot->json();
  response.keep = snapshot;
  return response;
}

WebResponse event_stream_head() {
  WebResponse response;
  response.content_type = "text/event-stream";
  response.headers.emplace_back("Cache-Control", "no-store");
  response.open_ended = true;
  return response;
}

std::string echoed(std::string_view text) {
  if (text.size() <= kMaxEchoed) return std::string(text);
  return std::string(text.substr(0, kMaxEchoed)) + "…";
}

namespace {

std::optional<WebResponse> refusal_for(AccessVerdict verdict, const WebRequest& request) {
  switch (verdict) {
    case AccessVerdict::Allowed:
      return std::nullopt;
    case AccessVerdict::RepeatedHeader:
      return error_response(400,
                            "a request may carry one Host and at most one Origin and one "
                            "Authorization header");
    case AccessVerdict::WrongHost:
      return error_response(403,
                            "this server does not serve the host \"" + echoed(request.host) + "\"");
    case AccessVerdict::ForeignOrigin:
      return error_response(403, "requests from another site's page are refused");
    case AccessVerdict::NoToken:
      return error_response(401,
                            "the access token is missing or wrong: open the address that "
                            "tvremote printed at start");
  }
  // Reached only by a verdict that no case names; it is refused rather than let through.
  return error_response(500, "internal error");
}

}  // namespace

GuardResult guard_request(const AccessGuard& guard, const WebRequest& request) {
  // One Origin header sets has_origin alone; two set repeated_origin as well.
  const RequestFacts facts{
      .is_post = request.method == "POST",
      .host = request.host,
      .repeated_host = request.host_headers > 1,
      .has_origin = request.origin_headers > 0,
      .repeated_origin = request.origin_headers > 1,
      .repeated_authorization = request.authorization_headers > 1,
      .origin = request.origin,
      // The page finds its token itself, or says which address to open.
      .wants_token = find_page_asset(request.path) == nullptr,
      .authorization = request.authorization,
  };
  GuardResult result{refusal_for(guard.check(facts), request)};
  // A refused HEAD gets the head alone, as an allowed one does.
  if (result.refusal) result.refusal->head_only = request.method == "HEAD";
  return result;
}

Routed route_request(const WebRequest& request, WebGateway& app, const ServerFacts& facts) {
  // The 404 stands unless a route replaces it. A POST to a page file's path that the API does not
  // claim ends here too, since route_page takes only GET and HEAD.
  Routed routed = error_response(404, "not found: " + echoed(request.path));
  if (std::optional<Routed> api = route_api(request, app, facts)) {
    routed = *std::move(api);
  } else if (std::optional<Routed> page = route_page(request)) {
    routed = *std::move(page);
  }
  // Only a finished WebResponse has a head_only flag; the other alternatives pass through
  // unchanged.
  if (auto* response = std::get_if<WebResponse>(&routed)) {
    response->head_only = request.method == "HEAD";
  }
  return routed;
}

}  // namespace tvremote
