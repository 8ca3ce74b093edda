#include "web/page_assets.hpp"
#include "web/routes.hpp"

namespace tvremote {

void add_page_routes(httplib::Server& server) {
  server.Get(R"(/|/[A-Za-z0-9_-]+\.[a-z]+)",
             [](const httplib::Request& request, httplib::Response& response) {
               // The token has done its work once the cookie is set; out of the address bar
               // it stays out of the history and of shared links.
               if (request.path == "/" && request.has_param("token")) {
                 response.set_redirect("/", 303);
                 return;
               }
               const PageAsset* asset = find_page_asset(request.path);
               if (asset == nullptr) {
                 reply_error(response, 404, "no such page file: " + request.path);
                 return;
               }
               response.set_header("Cache-Control", "no-cache");
               response.set_content(asset->bytes.data(), asset->bytes.size(),
                                    std::string(asset->content_type));
             });
}

}  // namespace tvremote
