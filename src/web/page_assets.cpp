/*
 * Looks up the embedded page files by URL path, each with a content type chosen from its
 * extension. The index is built at the first lookup.
 */
#include "web/page_assets.hpp"

#include <map>
#include <string>

namespace tvremote {
namespace {

std::string_view content_type_of(std::string_view name) {
  // Without a dot rfind gives npos, which min turns into the size: the extension is then empty and
  // the type is the general one.
  const std::string_view extension = name.substr(std::min(name.rfind('.'), name.size()));
  if (extension == ".html") return "text/html; charset=utf-8";
  if (extension == ".css") return "text/css; charset=utf-8";
  if (extension == ".js") return "text/javascript; charset=utf-8";
  if (extension == ".svg") return "image/svg+xml";
  if (extension == ".png") return "image/png";
  if (extension == ".webmanifest") return "application/manifest+json";
  return "application/octet-stream";
}

using AssetsByPath = std::map<std::string, PageAsset, std::less<>>;

AssetsByPath index_page_files() {
  AssetsByPath assets;
  for (const EmbeddedFile& file : embedded_page_files()) {
    const PageAsset asset{file.bytes, content_type_of(file.name)};
    assets.emplace("/" + std::string(file.name), asset);
    if (file.name == "index.html") assets.emplace("/", asset);
  }
  return assets;
}

}  // namespace

const PageAsset* find_page_asset(std::string_view path) {
  // Built once, even with several threads asking, and never changed afterwards, so the returned
  // pointers stay valid while the program runs.
  static const AssetsByPath assets = index_page_files();
  const auto found = assets.find(path);
  return found == assets.end() ? nullptr : &found->second;
}

}  // namespace tvremote
