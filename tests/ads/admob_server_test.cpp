/*
 * Runs the app against a test HTTP server and checks where downloaded ad unit ids end up: in the
 * static holder, in the key-value store, and in the log. A test scripts the server's answer,
 * builds an AppDriver from options that point at it, and waits for a log line tagged
 * [AdmobServer]. That line marks the outcome of the download, so the holder, store and flag are
 * checked only after it. The store starts with old ids, which tells an overwrite apart from a
 * download that left it alone.
 */
#include "ads/admob_server.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/ad_unit_server.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Compared as a whole line, so the severity prefix, the colour markup and the full stop must all
// match.
constexpr const char* kLoadedLine =
    "info: <color=green>[AdmobServer] Ad units loaded successfully from server.</color>";

// The holder's four ids; "<absent>" for one that was never set.
std::vector<std::string> holder() {
  std::vector<std::string> values;
  for (const std::optional<std::string>* id :
       {&AdmobServerAdUnits::AppId, &AdmobServerAdUnits::BannerId,
        &AdmobServerAdUnits::InterstitialId, &AdmobServerAdUnits::RewardId}) {
    // An id set to an empty string shows as "", not "<absent>"; the banner-only test depends on
    // that difference.
    values.push_back(id->value_or("<absent>"));
  }
  return values;
}

// Reads the ids in the same order as holder(), so one expected list can serve for both.
std::vector<std::string> stored(KeyValueStore& store) {
  std::vector<std::string> values;
  for (const char* key : {"AppId", "BannerId", "InterstitialId", "RewardId"}) {
    values.push_back(store.get_string(key, "<absent>"));
  }
  return values;
}

std::vector<std::string> download_lines(AppDriver& app) {
  std::vector<std::string> lines = app.log_lines();
  std::erase_if(lines, [](const std::string& line) {
    return line.find("[AdmobServer]") == std::string::npos;
  });
  return lines;
}

// The app with the download enabled, on a store that an earlier download filled.
class AdmobServerTest : public ::testing::Test {
 protected:
  AdmobServerTest() {
    store_.set_string("AppId", "old/app");
    store_.set_string("BannerId", "old/banner");
    store_.set_string("InterstitialId", "old/inter");
    store_.set_string("RewardId", "old/reward");
  }

  AppDriverOptions options(const std::string& url) {
    AppDriverOptions options;
    // The options only point at the fixture's store, so the driver must not outlive it; a driver
    // local to the test body is destroyed first.
    options.store = &store_;
    options.http = HttpAccess::Curl;
    options.values.ads.ad_manager.serverAdUnitsEnabled = true;
    options.values.ads.jsonFileURL = url;
    return options;
  }

  // Starts the app and waits for the download's log line; returns the lines about it.
  std::vector<std::string> download(AppDriver& app) {
    app.start();
    // An EXPECT, because ASSERT macros cannot be used in a function that returns a value. After a
    // timeout the list comes back empty and the caller's own checks fail too.
    EXPECT_TRUE(app.run_until([&] { return !download_lines(app).empty(); }, "download log line"));
    return download_lines(app);
  }

  MemoryStore store_;
  AdUnitServer server_;
};

TEST_F(AdmobServerTest, ASuccessfulDownloadFillsTheHolderAndTheStore) {
  // The JSON keys end in "ID" while the store keys end in "Id". "Other" shows that an unknown key
  // is ignored, even with a value that is not a string.
  server_.answer(200, R"({"AppID":"ca-app-pub-2~1","BannerID":"b","InterstitialID":"i",)"
                      R"("RewardID":"r","Other":42})");
  AppDriver app(options(server_.url()));
  EXPECT_THAT(download(app), ElementsAre(kLoadedLine));
  EXPECT_TRUE(AdmobServer::adUnitsLoaded);
  EXPECT_THAT(holder(), ElementsAre("ca-app-pub-2~1", "b", "i", "r"));
  EXPECT_THAT(stored(store_), ElementsAre("ca-app-pub-2~1", "b", "i", "r"));
}

TEST_F(AdmobServerTest, AFileWithOnlyTheBannerLeavesTheOtherIdsEmpty) {
  server_.answer(200, R"({"BannerID":"only/banner"})");
  AppDriver app(options(server_.url()));
  EXPECT_THAT(download(app), ElementsAre(kLoadedLine));
  // Ids missing from the file become empty strings and also replace the stored ones: "old/app"
  // turns into "".
  EXPECT_THAT(holder(), ElementsAre("", "only/banner", "", ""));
  EXPECT_THAT(stored(store_), ElementsAre("", "only/banner", "", ""));
}

TEST_F(AdmobServerTest, AFailedDownloadLogsWhyAndChangesNothing) {
  struct Case {
    const char* what;
    int status;
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {"HTTP 404", 404, "no such file", "[AdmobServer] Error: HTTP status 404"},
      // An error status fails even when the body would read as ad units.
      {"HTTP 400 with units", 400, R"({"BannerID":"new/banner"})",
       "[AdmobServer] Error: HTTP status 400"},
      {"HTTP 503 with units", 503, R"({"BannerID":"new/banner"})",
       "[AdmobServer] Error: HTTP status 503"},
      {"not JSON", 200, "<html>units</html>", "[AdmobServer] Error: "},
      {"not an object", 200, R"(["BannerID"])", "[AdmobServer] Error: "},
      {"an id that is not a string", 200, R"({"BannerID":7})", "[AdmobServer] Error: "},
  };
  // Every case gets a new app but shares the store, so the old ids must survive each failure for
  // the next case to pass.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.answer(c.status, c.body);
    AppDriver app(options(server_.url()));
    const std::vector<std::string> lines = download(app);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], StartsWith(std::string("error: ") + c.error));
    EXPECT_FALSE(AdmobServer::adUnitsLoaded);
    EXPECT_THAT(holder(), Each(std::string("<absent>")));
    EXPECT_THAT(stored(store_), ElementsAre("old/app", "old/banner", "old/inter", "old/reward"));
  }
}

TEST_F(AdmobServerTest, ARefusedConnectionIsLoggedWithTheTransportsError) {
  std::string url;
  {
    // The server is destroyed at the end of this block, which leaves a well-formed URL with
    // nothing behind it.
    AdUnitServer gone;
    url = gone.url();
  }
  AppDriver app(options(url));
  const std::vector<std::string> lines = download(app);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], StartsWith("error: [AdmobServer] Error: "));
  // Without its first letter the word matches both "Connect" and "connect".
  EXPECT_THAT(lines[0], HasSubstr("onnect"));
  EXPECT_THAT(holder(), Each(std::string("<absent>")));
  EXPECT_THAT(stored(store_), ElementsAre("old/app", "old/banner", "old/inter", "old/reward"));
}

TEST_F(AdmobServerTest, AStartLaterInTheRunDownloadsOnlyIfNoneSucceededYet) {
  server_.answer(404, "");
  AppDriver app(options(server_.url()));
  download(app);
  // The component placed again (its scene loaded again): the failed download is tried again.
  app.object("adManager").add_component<AdmobServer>(server_.url());
  server_.answer(200, R"({"BannerID":"second/banner"})");
  // Waits on the flag, since the log already holds the first failure and a wait for a log line
  // would end at once.
  ASSERT_TRUE(app.run_until([] { return AdmobServer::adUnitsLoaded; }, "second download"));
  EXPECT_EQ(server_.requests(), 2);

  app.object("adManager").add_component<AdmobServer>(server_.url());
  // Gives the third component time to send a request; the count staying at 2 shows that it sent
  // none.
  app.advance(1.0);
  EXPECT_EQ(server_.requests(), 2) << "this run already has its ids";
  EXPECT_THAT(download_lines(app), ElementsAre(HasSubstr("HTTP status 404"), kLoadedLine));
}

}  // namespace
}  // namespace tvremote::testing_support
