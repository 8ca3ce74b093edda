/*
 * Serves the whole app through its web server and drives it with HTTP requests, checking how a
 * full-screen ad and a banner behave as overlays. The engine runs on its own thread, while the
 * test thread posts actions and reads JSON snapshots of the state. The engine's state version
 * links the two: a waiting test sleeps on it and fetches a new snapshot when it changes. Shutdown
 * has to stop the engine and join its thread before the server goes away.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <spdlog/sinks/null_sink.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/ad_overlays.hpp"
#include "app/app_runtime.hpp"
#include "app/gateway/engine_gateway.hpp"
#include "app/scenes/app_scenes.hpp"
#include "fakes/memory_store.hpp"
#include "runtime/engine/clock.hpp"
#include "web/server/web_server.hpp"

namespace tvremote {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr auto kWatchdog = std::chrono::seconds(10);

// The whole app served over loopback on the real clock, its ads from the simulated networks,
// which fill every load at once.
class AdOverlayApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port; client() asks the server which one it got.
    auto started = WebServer::start(gateway_, {"127.0.0.1", 0}, AccessToken(kToken));
    // On failure this returns before the engine thread exists. TearDown still runs, which is why
    // it checks joinable().
    ASSERT_TRUE(started.ok()) << started.error();
    server_ = std::move(started.value());
    loop_ = std::thread([this] {
      runtime_.engine().start(scenes_.first_scene);
      runtime_.engine().run();
      gateway_.finish();
    });
  }
  void TearDown() override {
    // Stopping makes run() return, so the join can finish. A thread that is still joinable when
    // destroyed would end the whole process.
    runtime_.engine().stop();
    if (loop_.joinable()) loop_.join();
    server_.reset();
  }

  static SimSettings instant_ads() {
    SimSettings settings;
    for (SimNetwork network : kSimNetworks) {
      for (SimFormat format : kSimFormats) settings.at(network, format).latency_ms = 0;
    }
    return settings;
  }

  httplib::Client client() const {
    httplib::Client client("127.0.0.1", server_->address().port);
    client.set_read_timeout(10, 0);
    client.set_connection_timeout(10, 0);
    client.set_default_headers({{"Authorization", std::string("Bearer ") + kToken}});
    return client;
  }

  json state() const {
    const auto reply = client().Get("/api/state");
    // A failed request yields an empty object instead of an exception, so lookups with a default
    // still work on the result.
    if (!reply || reply->status != 200) return json::object();
    return json::parse(reply->body);
  }

  // Polls the snapshot until `done` holds; fails after the watchdog.
  ::testing::AssertionResult wait_for(const std::function<bool(const json&)>& done,
                                      const char* what) {
    const auto give_up = std::chrono::steady_clock::now() + kWatchdog;
    for (;;) {
      // Read before the snapshot is fetched: a change that lands between the two then ends the
      // wait below at once instead of being missed.
      const std::uint64_t seen = runtime_.engine().state_version().current();
      if (done(state())) return ::testing::AssertionSuccess();
      if (std::chrono::steady_clock::now() > give_up) {
        return ::testing::AssertionFailure() << "never saw " << what;
      }
      // The 100 ms limit brings the loop back to the deadline check even when the state never
      // changes.
      runtime_.engine().state_version().wait_for_change(seen, std::chrono::milliseconds(100));
    }
  }

  int post(const std::string& path, const std::string& body) const {
    const auto reply = client().Post(path, body, "application/json");
    // 0 stands for no reply at all, which no expected status can match.
    return reply ? reply->status : 0;
  }

  // Returns the first overlay at the position, or JSON null when there is none or the snapshot has
  // no overlay list.
  static json find_overlay(const json& snapshot, const std::string& position) {
    for (const json& overlay : snapshot.value("overlays", json::array())) {
      if (overlay.at("position") == position) return overlay;
    }
    return nullptr;
  }

  // Member order matters from here on: the runtime takes the scene registry and pointers to the
  // store and clock, and the gateway is built from the runtime. first_scene stays behind for
  // SetUp.
  AppScenes scenes_ = make_app_scenes(SceneValues{});
  MemoryStore store_;
  RealClock clock_;
  AppRuntime runtime_{AppRuntimeOptions{.store = &store_,
                                        .clock = &clock_,
                                        .scenes = std::move(scenes_.registry),
                                        .make_emitter = nullptr,
                                        .log_sink = std::make_shared<spdlog::sinks::null_sink_mt>(),
                                        .http = HttpAccess::None,
                                        .sim = instant_ads(),
                                        .make_ad_networks = nullptr}};
  EngineGateway gateway_{runtime_.engine(),
                         runtime_.toasts(),
                         runtime_.log(),
                         kMainThreadAnswerTimeout,
                         {.overlays = ad_overlay_hooks(runtime_)}};
  std::unique_ptr<WebServer> server_;
  std::thread loop_;
};

TEST_F(AdOverlayApiTest, AFullScreenAdCoversTheScreenUntilClosedAndABannerStays) {
  // The loading screen's interstitial request finds the Audience Network ad ready.
  ASSERT_TRUE(wait_for(
      [](const json& s) {
        return s.value("scene", "") == "test" && !find_overlay(s, "full").is_null() &&
               !find_overlay(s, "bottom").is_null();
      },
      "the testing screen under an interstitial, with a banner"));
  const json snapshot = state();
  const json ad = find_overlay(snapshot, "full");
  const json banner = find_overlay(snapshot, "bottom");
  EXPECT_EQ(ad.at("kind"), "ad");
  EXPECT_EQ(ad.at("network"), "audience_network");
  EXPECT_EQ(ad.at("format"), "interstitial");
  EXPECT_EQ(ad.at("unit"), "PLAYABLE");
  EXPECT_EQ(banner.at("network"), "audience_network");
  EXPECT_EQ(banner.at("format"), "banner");
  EXPECT_EQ(banner.at("unit"), "IMG_16_9_APP_INSTALL");

  EXPECT_EQ(post("/api/click", R"({"object":"nextBtn"})"), 409) << "the ad covers the screen";
  // An unknown id gives 404, while an id of the wrong JSON type, the number 3, gives 400.
  EXPECT_EQ(post("/api/overlay", R"({"id":"ad-99","action":"close"})"), 404);
  EXPECT_EQ(post("/api/overlay", R"({"id":3,"action":"close"})"), 400);
  EXPECT_EQ(post("/api/overlay",
                 R"({"id":")" + banner.at("id").get<std::string>() + R"(","action":"close"})"),
            409)
      << "a banner stays until the run ends";
  EXPECT_EQ(post("/api/overlay",
                 R"({"id":")" + banner.at("id").get<std::string>() + R"(","action":"click"})"),
            409)
      << "the banner lies under the ad";
  EXPECT_EQ(banner.at("covered_by"), ad.at("id"));
  // The same action that the covered banner just refused is accepted for the ad on top.
  EXPECT_EQ(post("/api/overlay",
                 R"({"id":")" + ad.at("id").get<std::string>() + R"(","action":"click"})"),
            200);

  // The back key closes the ad instead of reaching the testing screen.
  EXPECT_EQ(post("/api/back", "{}"), 200);
  ASSERT_TRUE(wait_for([](const json& s) { return find_overlay(s, "full").is_null(); },
                       "the interstitial closed"));
  // The scene is unchanged, so the ad used up the back key. The click on nextBtn that got 409
  // under the ad now gets 200.
  EXPECT_EQ(state().at("scene"), "test");
  EXPECT_EQ(post("/api/click", R"({"object":"nextBtn"})"), 200);
  EXPECT_FALSE(find_overlay(state(), "bottom").is_null());
}

}  // namespace
}  // namespace tvremote
