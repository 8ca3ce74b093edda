#include "web/page_assets.hpp"
#include "web/routes.hpp"

namespace tvremote {

std::optional<Routed> route_page(const WebRequest& request) {
  if (request.method != "GET" && request.method != "HEAD") return std::nullopt;
  // An old bookmark's "/?token=…" is the page too: its script keeps the token and takes it out
  // of the address. The printed address carries it in the fragment, which never comes here.
  const PageAsset* asset = find_page_asset(request.path);
  if (asset == nullptr) return std::nullopt;
  // A Range header is not honoured: the files are small, and every answer is the whole file.
  WebResponse response;
  response.content_type = std::string(asset->content_type);
  response.headers.emplace_back("Cache-Control", "no-cache");
  response.view = asset->bytes;
  return response;
}

}  // namespace tvremote
