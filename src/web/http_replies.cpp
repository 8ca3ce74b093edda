#include "web/routes.hpp"
#include "web/snapshot.hpp"

namespace tvremote {

void reply_json(httplib::Response& response, int status, const nlohmann::ordered_json& body) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_content(dump_json(body), "application/json");
}

void reply_error(httplib::Response& response, int status, std::string_view message) {
  reply_json(response, status, {{"error", message}});
}

httplib::Server::HandlerResponse guard_request(const AccessGuard& guard,
                                               const httplib::Request& request,
                                               httplib::Response& response) {
  const std::string host = request.get_header_value("Host");
  const std::string origin = request.get_header_value("Origin");
  const std::string query_token = request.get_param_value("token");
  const std::string authorization = request.get_header_value("Authorization");
  const std::string cookie = request.get_header_value("Cookie");
  const RequestFacts facts{
      .is_post = request.method == "POST",
      .host = host,
      .has_origin = request.has_header("Origin"),
      .origin = origin,
      .query_token = query_token,
      .authorization = authorization,
      .cookie = cookie,
  };
  switch (guard.check(facts)) {
    case AccessVerdict::Allowed:
      return httplib::Server::HandlerResponse::Unhandled;
    case AccessVerdict::AllowedSetCookie:
      response.set_header("Set-Cookie", guard.set_cookie_value());
      return httplib::Server::HandlerResponse::Unhandled;
    case AccessVerdict::WrongHost:
      reply_error(response, 403, "this server does not serve the host \"" + host + "\"");
      break;
    case AccessVerdict::ForeignOrigin:
      reply_error(response, 403, "requests from another site's page are refused");
      break;
    case AccessVerdict::NoToken:
      reply_error(response, 401,
                  "the access token is missing or wrong: open the address that tvremote "
                  "printed at start");
      break;
  }
  return httplib::Server::HandlerResponse::Handled;
}

}  // namespace tvremote
