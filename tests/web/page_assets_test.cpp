/*
 * Checks the table of files built into the program for the browser: the lookup by URL path, the
 * content types, and that whatever the files refer to is in the table too. The tests scan the
 * embedded text itself with regular expressions, so a new link or import of the usual form is
 * covered without a list to keep here. Each scan also counts what it found, since a pattern that
 * matches nothing would otherwise pass.
 */
#include "web/page_assets.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace tvremote {
namespace {

using ::testing::HasSubstr;

TEST(PageAssetsTest, ServesTheEmbeddedPage) {
  const PageAsset* index = find_page_asset("/");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->content_type, "text/html; charset=utf-8");
  ASSERT_NE(find_page_asset("/index.html"), nullptr);
  EXPECT_EQ(index->bytes, find_page_asset("/index.html")->bytes);
  EXPECT_EQ(find_page_asset("/nothing.js"), nullptr);
  EXPECT_EQ(find_page_asset("app.js"), nullptr) << "paths start at /";

  // Everything the page links to is embedded, with its type.
  const std::string html(index->bytes);
  // Matches bare names of lower-case letters and underscores with one dot, such as href="app.css";
  // a link with a slash, digit or hyphen is passed over, not checked.
  const std::regex link(R"re((?:href|src)="([a-z_]+\.[a-z]+)")re");
  int links = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it, ++links) {
    const PageAsset* asset = find_page_asset("/" + (*it)[1].str());
    ASSERT_NE(asset, nullptr) << (*it)[1];
    EXPECT_NE(asset->content_type, "application/octet-stream") << (*it)[1];
  }
  EXPECT_GE(links, 2);
}

// The page's scripts are modules: every module one of them imports is embedded as a script.
TEST(PageAssetsTest, EveryImportedModuleIsEmbedded) {
  // Sees single-quoted imports only. The capture drops the "./", and the lookup puts "/" in its
  // place: './app.js' is looked up as "/app.js".
  const std::regex import_from(R"re(from '\./([a-z_]+\.js)')re");
  int imports = 0;
  for (const EmbeddedFile& file : embedded_page_files()) {
    if (!file.name.ends_with(".js")) continue;
    const std::string code(file.bytes);
    for (std::sregex_iterator it(code.begin(), code.end(), import_from), end; it != end;
         ++it, ++imports) {
      const PageAsset* module = find_page_asset("/" + (*it)[1].str());
      ASSERT_NE(module, nullptr) << file.name << " imports " << (*it)[1];
      EXPECT_EQ(module->content_type, "text/javascript; charset=utf-8");
    }
  }
  EXPECT_GT(imports, 0);
}

TEST(PageAssetsTest, TheManifestHasItsOwnType) {
  const PageAsset* manifest = find_page_asset("/manifest.webmanifest");
  ASSERT_NE(manifest, nullptr);
  EXPECT_EQ(manifest->content_type, "application/manifest+json");
}

// Text from the server reaches the page only as text: no call that parses HTML exists in any
// of its scripts.
TEST(PageAssetsTest, ThePageNeverParsesHtml) {
  int scripts = 0;
  for (const EmbeddedFile& file : embedded_page_files()) {
    if (!file.name.ends_with(".js")) continue;
    ++scripts;
    const std::string code(file.bytes);
    // A plain substring search, so one of these words in a script's comment fails the test as
    // well.
    for (const char* parser : {"innerHTML", "outerHTML", "insertAdjacentHTML", "document.write",
                               "DOMParser", "createContextualFragment", "eval("}) {
      EXPECT_EQ(code.find(parser), std::string::npos) << file.name << ": " << parser;
    }
  }
  ASSERT_GT(scripts, 0);
  EXPECT_THAT(std::string(find_page_asset("/app.js")->bytes), HasSubstr("textContent"));
}

}  // namespace
}  // namespace tvremote
