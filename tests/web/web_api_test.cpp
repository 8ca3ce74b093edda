#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <spdlog/sinks/null_sink.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/gateway/engine_gateway.hpp"
#include "fakes/memory_store.hpp"
#include "runtime/engine/clock.hpp"
#include "runtime/engine/runtime_engine.hpp"
#include "runtime/java/toast_layer.hpp"
#include "runtime/os/runtime_log.hpp"
#include "web/server/web_server.hpp"

namespace tvremote {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
// Every wait on the server is bounded by the client's timeouts, so a missing answer fails the
// test instead of hanging it.
constexpr time_t kWatchdogSeconds = 10;

// Reports the back key and pause/resume on the "status" label.
class StatusReporter : public Component {
 public:
  // Keeps a reference, so the label must live as long as this component is called; build_room puts
  // both in one object tree.
  explicit StatusReporter(TextLabel& status) : status_(status) {}
  void on_frame() override {
    // The running number tells presses apart: two of them must end at "back 2", so a lost or
    // doubled press shows in the text.
    if (engine().back_key_went_down()) status_.set_text("back " + std::to_string(++backs_));
  }
  void on_pause(bool paused) override { status_.set_text(paused ? "paused" : "resumed"); }

 private:
  TextLabel& status_;
  int backs_ = 0;
};

// label() is dereferenced without a check; that relies on the child being made with kind Label.
TextLabel& add_label(SceneObject& parent, std::string name, std::string text) {
  TextLabel& label = *parent.add_child(std::move(name), ObjectKind::Label).label();
  label.set_text(std::move(text));
  return label;
}

// Relies on kind Button in the same way. The result leads back to the scene object through
// object(), which build_room uses to hide or highlight a button.
Button& add_button(SceneObject& parent, std::string name, std::function<void()> on_click) {
  Button& button = *parent.add_child(std::move(name), ObjectKind::Button).button();
  button.add_click_listener(std::move(on_click));
  return button;
}

// One small screen with every kind of object and every way a click can go.
void build_room(SceneObject& root, ToastLayer& toasts) {
  TextLabel& counter = add_label(root, "counter", "0");
  // The label is the counter's only storage: its text is read as a number and written back plus
  // one, so "0" becomes "1". The captured reference points into the object tree.
  add_button(root, "countBtn",
             [&counter] { counter.set_text(std::to_string(std::stoi(counter.text()) + 1)); });
  add_button(root, "hiddenBtn", [] {}).object().set_shown(false);
  SceneObject& sheet = root.add_child("sheet", ObjectKind::Panel);
  // Only the panel is hidden. sheetKey keeps its own shown flag but is not visible, which is the
  // difference the snapshot and click tests look for.
  sheet.set_shown(false);
  add_button(sheet, "sheetKey", [] {});
  add_label(root, "tinted", "<color=#FF5722>71</color>");
  SceneObject& bar = root.add_child("bar", ObjectKind::Slider);
  // The range is left at its default; the snapshot test expects 1 as its upper end.
  bar.slider()->set_value(0.25f);
  SceneObject& toggle = add_button(root, "toggle", [] {}).object();
  toggle.add_highlight().set_enabled(true);
  add_button(root, "buzzBtn", [&root] { root.engine().device().vibrate(); });
  add_button(root, "toastBtn", [&toasts] { toasts.show("Hello ", ToastLength::Short); });
  add_button(root, "quitBtn", [&root] { root.engine().device().quit(); });
  // The exception leaves the click handler, and its text must come back in a 500 answer.
  add_button(root, "saveBtn", [] { throw StoreError("database or disk is full"); });
  // The label is created first, as the argument, and then handed to the reporter on the root.
  root.add_component<StatusReporter>(add_label(root, "status", ""));
}

// status stays 0 when no answer came, and body stays null when the answer was not JSON.
struct Reply {
  int status = 0;
  json body;
  httplib::Headers headers;
};

// Starts a server and an engine for each test, so no test sees another's clicks. The test thread
// is the HTTP client, loop_ runs the engine, and the server answers beside them; the tests reach
// the engine's state through HTTP, not through its objects.
class WebApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The toast layer is an object of its own, so this callback is what raises the engine's state
    // version when a toast changes.
    toasts_.set_on_change([this] { engine_.state_version().bump(); });
    WebServerOptions options;
    options.on_first_visit = [this] { ++visits_; };
    // Port 0 lets the system choose a free one, so test runs side by side do not collide; the real
    // number is read back from the server below.
    auto started = WebServer::start(gateway_, {"127.0.0.1", 0}, AccessToken(kToken), options);
    ASSERT_TRUE(started.ok()) << started.error();
    server_ = std::move(started.value());
    port_ = server_->address().port;
    // run() returns only once the engine stops, so finish() tells the gateway that no more work
    // will be done. Requests that come later can then be refused instead of waiting for an engine
    // that has ended.
    loop_ = std::thread([this] {
      engine_.start("room");
      engine_.run();
      gateway_.finish();
    });
  }

  void TearDown() override {
    // The order counts: stop() lets run() return, join() waits for the thread to finish with the
    // engine and the gateway, and only then is the server taken down.
    engine_.stop();
    loop_.join();
    server_.reset();
  }

  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  httplib::Client client() const {
    // A new client for each call, so no request depends on a connection or header left by an
    // earlier one.
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(kWatchdogSeconds, 0);
    client.set_connection_timeout(kWatchdogSeconds, 0);
    return client;
  }

  static Reply reply_of(const httplib::Result& result) {
    // Not an ASSERT, since those need a function returning void. The empty Reply below keeps a
    // missing answer from being dereferenced.
    EXPECT_TRUE(result) << "no answer: " << httplib::to_string(result.error());
    if (!result) return {};
    Reply reply{result->status, json(), result->headers};
    // The type must match exactly. A body that claims to be JSON but does not parse throws, which
    // fails the test.
    if (result->get_header_value("Content-Type") == "application/json") {
      reply.body = json::parse(result->body);
    }
    return reply;
  }

  Reply get(const std::string& path, httplib::Headers headers = bearer()) const {
    // The default sends the right token; pass {} for a request without headers.
    return reply_of(client().Get(path, headers));
  }

  Reply post(const std::string& path, const std::string& body,
             httplib::Headers headers = bearer()) const {
    return reply_of(client().Post(path, headers, body, "application/json"));
  }

  // A POST with neither a body nor a Content-Length, as `curl -X POST` sends it.
  Reply post_without_length(const std::string& path) const {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(),
                                                                   curl_easy_cleanup);
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, (std::string("Authorization: Bearer ") + kToken).c_str()),
        curl_slist_free_all);
    std::string body;
    // The plus turns the lambda into a plain function pointer, which is needed because
    // curl_easy_setopt takes its argument untyped. Returning any number other than the bytes
    // received would make libcurl abort the transfer.
    const auto on_body = +[](char* data, std::size_t size, std::size_t count, void* sink) {
      static_cast<std::string*>(sink)->append(data, size * count);
      return size * count;
    };
    const std::string url = "http://" + host() + path;
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    // Changes only the word in the request line. libcurl otherwise treats the request as a GET, so
    // it adds neither a body nor a Content-Length.
    curl_easy_setopt(easy.get(), CURLOPT_CUSTOMREQUEST, "POST");
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &body);
    // The option is read as a long from a variable argument list, so the type has to be exact.
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, static_cast<long>(kWatchdogSeconds));
    const CURLcode result = curl_easy_perform(easy.get());
    EXPECT_EQ(result, CURLE_OK) << curl_easy_strerror(result);
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    // Without exceptions, a body that is not JSON gives a discarded value, and the caller can
    // still check the status.
    return {static_cast<int>(status), json::parse(body, nullptr, /*allow_exceptions=*/false), {}};
  }

  static httplib::Headers bearer() { return {{"Authorization", std::string("Bearer ") + kToken}}; }

  // The named object of the current snapshot.
  json object(const std::string& name) const {
    // Fetches a new snapshot on each call, so two calls in a row may describe different versions.
    const Reply state = get("/api/state");
    for (const json& object : state.body.at("objects")) {
      if (object.at("name") == name) return object;
    }
    ADD_FAILURE() << "no object " << name;
    return {};
  }

  // The members are built in this order: the engine refers to the store, the log and the clock,
  // and the gateway to the engine, the toasts and the log. Moving one below its user would hand
  // out a reference to an object not yet built.
  MemoryStore store_;
  RuntimeLog log_{std::make_shared<spdlog::sinks::null_sink_mt>()};
  ToastLayer toasts_;
  RealClock clock_;
  // The table maps a scene's name to its builder; start("room") in SetUp names this entry.
  RuntimeEngine engine_{EngineServices{.store = &store_, .log = &log_},
                        clock_,
                        {{"room", [this](SceneObject& root) { build_room(root, toasts_); }}}};
  EngineGateway gateway_{engine_, toasts_, log_};
  std::unique_ptr<WebServer> server_;
  std::uint16_t port_ = 0;
  std::thread loop_;
  // Atomic because the server's callback raises it while the test reads it.
  std::atomic<int> visits_{0};
};

TEST_F(WebApiTest, OnlyTheFirstRequestWithTheTokenCountsAsTheFirstVisit) {
  EXPECT_EQ(get("/api/state", {}).status, 401);
  EXPECT_EQ(visits_, 0) << "a refused request is no visit";
  // Two requests carry the token, this one and the next, yet the count must end at 1.
  EXPECT_EQ(get("/api/state").status, 200);
  EXPECT_EQ(get("/").status, 200);
  EXPECT_EQ(visits_, 1);
}

TEST_F(WebApiTest, EveryApiRequestNeedsTheTokenAsAHeader) {
  // The cookie and the query hold the right token, so only the place it is sent in can be the
  // reason for the refusal.
  const std::string cookie = std::string("tvremote_token_") + std::to_string(port_) + "=" + kToken;
  const std::string query = std::string("?token=") + kToken;
  // The unknown path is refused with 401 too, not 404: without the token a client does not learn
  // which paths exist.
  for (const char* path : {"/api/state", "/api/events", "/api/nothing"}) {
    for (const auto& [request, headers] :
         {std::pair{std::string(path), httplib::Headers{}},
          std::pair{path + query, httplib::Headers{}},
          std::pair{std::string(path), httplib::Headers{{"Cookie", cookie}}},
          std::pair{std::string(path), httplib::Headers{{"Authorization", "Bearer 0123"}}}}) {
      const Reply refused = get(request, headers);
      EXPECT_EQ(refused.status, 401) << request;
      EXPECT_THAT(refused.body.at("error").get<std::string>(), HasSubstr("access token"))
          << request;
    }
  }
  EXPECT_EQ(post("/api/click", R"({"object":"countBtn"})", {}).status, 401);
  EXPECT_EQ(object("counter").at("text"), "0") << "a refused click changes nothing";
}

TEST_F(WebApiTest, ThePageIsServedWithoutTheTokenAndSetsNoCookie) {
  for (const std::string& path :
       {std::string("/"), "/?token=" + std::string(kToken), std::string("/?token=old")}) {
    const auto page = client().Get(path);
    ASSERT_TRUE(page) << path;
    EXPECT_EQ(page->status, 200) << path;
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_THAT(page->body, HasSubstr("main.js"));
    EXPECT_FALSE(page->has_header("Set-Cookie")) << path;
  }
  const auto script = client().Get("/app.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(get("/missing.js").status, 404);
  EXPECT_EQ(get("/missing.js", {}).status, 401) << "what is no page file needs the token";
}

TEST_F(WebApiTest, OnlyThisMachinesNamesAreServed) {
  httplib::Headers rebound = bearer();
  rebound.emplace("Host", "attacker.example:" + std::to_string(port_));
  const Reply refused = get("/api/state", rebound);
  EXPECT_EQ(refused.status, 403);
  EXPECT_THAT(refused.body.at("error").get<std::string>(), HasSubstr("attacker.example"));

  httplib::Headers local = bearer();
  local.emplace("Host", "localhost:" + std::to_string(port_));
  EXPECT_EQ(get("/api/state", local).status, 200);
}

TEST_F(WebApiTest, AnotherSitesPostIsRefusedAndChangesNothing) {
  httplib::Headers foreign = bearer();
  // The token is right, so the Origin alone causes the refusal. The same click with the server's
  // own origin goes through below and moves the counter from 0 to 1.
  foreign.emplace("Origin", "http://attacker.example");
  EXPECT_EQ(post("/api/click", R"({"object":"countBtn"})", foreign).status, 403);
  EXPECT_EQ(object("counter").at("text"), "0");

  httplib::Headers own = bearer();
  own.emplace("Origin", "http://" + host());
  EXPECT_EQ(post("/api/click", R"({"object":"countBtn"})", own).status, 200);
  EXPECT_EQ(object("counter").at("text"), "1");
}

TEST_F(WebApiTest, BadRequestsGetAJsonErrorAndChangeNothing) {
  // Compared again at the end: a refused request must not even raise the version.
  const std::uint64_t version = get("/api/state").body.at("version");
  struct Case {
    const char* path;
    std::string body;
    int status;
  };
  // The codes tell the failures apart: 400 for a body that cannot be used, 404 for an unknown path
  // or overlay, 405 for a known path with the wrong method, 413 for a body one byte over the
  // limit.
  const Case cases[] = {
      {"/api/click", "not json", 400},
      {"/api/click", R"({"object": 3})", 400},
      {"/api/click", R"({"name": "countBtn"})", 400},
      {"/api/pause", R"({"paused": "no"})", 400},
      {"/api/back", R"({"twice": true})", 400},
      {"/api/overlay", R"({"id": "ad-1"})", 400},
      {"/api/overlay", R"({"id": "ad-1", "action": "close"})", 404},
      {"/api/click", std::string(kMaxRequestBody + 1, ' '), 413},
      {"/api/state", "", 405},
      {"/api/nothing", "", 404},
  };
  for (const Case& c : cases) {
    const Reply reply = post(c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << c.path << " " << c.body.substr(0, 40);
    EXPECT_TRUE(reply.body.contains("error")) << c.path << " " << c.body.substr(0, 40);
    // Without this header a browser does not let another site's script read the answer.
    EXPECT_FALSE(reply.headers.contains("Access-Control-Allow-Origin"));
  }
  EXPECT_EQ(get("/api/click").status, 405);
  EXPECT_EQ(get("/api/overlay").status, 405);
  const Reply after = get("/api/state");
  EXPECT_EQ(after.body.at("version"), version);
  EXPECT_EQ(object("counter").at("text"), "0");
}

TEST_F(WebApiTest, AnActionBodyMayComeWithoutALength) {
  // The back key needs no arguments, so an empty body will do. The click needs an object's name,
  // so the same empty body is refused there as invalid JSON, and with an answer instead of a wait
  // for more data.
  const Reply back = post_without_length("/api/back");
  EXPECT_EQ(back.status, 200);
  EXPECT_EQ(object("status").at("text"), "back 1");
  const Reply click = post_without_length("/api/click");
  EXPECT_EQ(click.status, 400);
  EXPECT_EQ(click.body.value("error", ""), "the body is not valid JSON");

  // A content provider without a length makes the client send the body in chunks; done() marks its
  // end.
  const auto chunked = client().Post(
      "/api/pause", bearer(),
      [](std::size_t, httplib::DataSink& sink) {
        const std::string_view paused = R"({"paused": true})";
        sink.write(paused.data(), paused.size());
        sink.done();
        return true;
      },
      "application/json");
  EXPECT_EQ(reply_of(chunked).status, 200);
  EXPECT_EQ(object("status").at("text"), "paused");
}

TEST_F(WebApiTest, AClickAnswersOnceHandled) {
  const Reply clicked = post("/api/click", R"({"object":"countBtn"})");
  ASSERT_EQ(clicked.status, 200);
  const Reply state = get("/api/state");
  // The version in the click's answer is already the one the next snapshot has, so the click's
  // effect is in place before the answer is sent.
  EXPECT_EQ(state.body.at("version"), clicked.body.at("version"));
  EXPECT_EQ(object("counter").at("text"), "1");
}

TEST_F(WebApiTest, ClicksThatCannotBeMadeAreRefused) {
  struct Case {
    const char* name;
    int status;
    const char* why;
  };
  const Case cases[] = {
      {"noSuchBtn", 404, "no object named \"noSuchBtn\""},
      {"hiddenBtn", 409, "is not visible"},
      {"sheetKey", 409, "is not visible"},  // shown itself, inside a hidden panel
      {"counter", 409, "does nothing when clicked"},
      // A failure is never answered as a success.
      {"saveBtn", 500, "the click on \"saveBtn\" failed: database or disk is full"},
  };
  for (const Case& c : cases) {
    const Reply reply = post("/api/click", json{{"object", c.name}}.dump());
    EXPECT_EQ(reply.status, c.status) << c.name;
    EXPECT_THAT(reply.body.at("error").get<std::string>(), HasSubstr(c.why)) << c.name;
  }
  EXPECT_EQ(post("/api/click", json{{"object", "saveBtn"}}.dump()).body.at("reason"),
            "database or disk is full");
  // A name is echoed in part only, so that an answer never grows with what was sent.
  const Reply long_name = post("/api/click", json{{"object", std::string(60'000, 'n')}}.dump());
  EXPECT_EQ(long_name.status, 404);
  EXPECT_LT(long_name.body.at("error").get<std::string>().size(), 200u);
}

TEST_F(WebApiTest, BackAndPauseAnswerOnceTheScreenHasSeenThem) {
  const Reply back = post("/api/back", "");
  ASSERT_EQ(back.status, 200);
  EXPECT_EQ(object("status").at("text"), "back 1");
  // An empty object counts as no arguments, just like the empty body above.
  EXPECT_EQ(post("/api/back", "{}").status, 200);
  EXPECT_EQ(object("status").at("text"), "back 2");

  EXPECT_EQ(post("/api/pause", R"({"paused": true})").status, 200);
  EXPECT_EQ(object("status").at("text"), "paused");
  EXPECT_EQ(post("/api/pause", R"({"paused": false})").status, 200);
  EXPECT_EQ(object("status").at("text"), "resumed");
}

TEST_F(WebApiTest, TheSnapshotShowsWhatTheScreenShows) {
  // A click is answered once handled, so the single snapshot taken after both holds the toast and
  // the vibration.
  post("/api/click", R"({"object":"toastBtn"})");
  post("/api/click", R"({"object":"buzzBtn"})");
  const json state = get("/api/state").body;
  EXPECT_EQ(state.at("scene"), "room");
  EXPECT_EQ(state.at("quit"), false);
  EXPECT_EQ(state.at("vibrations"), 1);
  EXPECT_EQ(state.at("overlays"), json::array());
  ASSERT_EQ(state.at("toasts").size(), 1u);
  EXPECT_EQ(state.at("toasts")[0].at("text"), "Hello ");

  // The root comes first in the list and is named after the scene.
  const json root = state.at("objects")[0];
  EXPECT_EQ(root.at("name"), "room");
  EXPECT_EQ(root.at("parent"), nullptr);
  const json key = object("sheetKey");
  EXPECT_EQ(key.at("kind"), "button");
  EXPECT_EQ(key.at("parent"), "sheet");
  // shown is the button's own flag; visible also takes the hidden panel around it into account.
  EXPECT_EQ(key.at("shown"), true);
  EXPECT_EQ(key.at("visible"), false);
  EXPECT_EQ(object("sheet").at("kind"), "panel");
  EXPECT_EQ(object("tinted").at("text"), "<color=#FF5722>71</color>");
  EXPECT_EQ(object("toggle").at("highlight"), true);
  const json bar = object("bar");
  EXPECT_EQ(bar.at("kind"), "slider");
  // Compared as floats, since the value has been through decimal text.
  EXPECT_FLOAT_EQ(bar.at("value").get<float>(), 0.25f);
  EXPECT_FLOAT_EQ(bar.at("max").get<float>(), 1.0f);
  // A label has no slider value, and the member is there as null instead of being left out.
  EXPECT_EQ(object("counter").at("value"), nullptr);
}

TEST_F(WebApiTest, TheLogIsReadBySequenceNumber) {
  log_.info("first line");
  log_.error("second line");
  const json lines = get("/api/log?since=0").body.at("lines");
  // Exactly two lines, so neither the start of the engine nor the request itself may write to this
  // log.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].at("level"), "error");
  EXPECT_EQ(lines[1].at("text"), "second line");
  const std::uint64_t first = lines[0].at("seq");
  // since excludes the number given: asking from the first line's number returns the second line
  // only, so a page can pass the last number it has seen.
  const json later = get("/api/log?since=" + std::to_string(first)).body.at("lines");
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].at("text"), "second line");
  EXPECT_EQ(get("/api/log?since=soon").status, 400);
}

TEST_F(WebApiTest, TheEventStreamTellsChangesVibrationsAndTheQuit) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::string events;
  // The stream blocks its caller until it ends, so it is read in a thread of its own; the mutex
  // guards the text both threads use.
  std::thread reader([&] {
    httplib::Client sse = client();
    sse.Get("/api/events", bearer(), [&](const char* data, std::size_t length) {
      std::lock_guard lock(mutex);
      events.append(data, length);
      arrived.notify_all();
      // Ends the stream from the client's side once the quit has come.
      return events.find("event: quit") == std::string::npos;
    });
  });
  {
    // Vibrations from before the stream's first event are not told, so it must be there first.
    std::unique_lock lock(mutex);
    // The condition is checked before waiting as well, so an event that came before this point is
    // not missed.
    EXPECT_TRUE(arrived.wait_for(lock, std::chrono::seconds(kWatchdogSeconds),
                                 [&] { return events.find("event: state") != std::string::npos; }));
  }
  EXPECT_EQ(post("/api/click", R"({"object":"buzzBtn"})").status, 200);
  EXPECT_EQ(post("/api/click", R"({"object":"quitBtn"})").status, 200);
  // The quit reaches the pages after the click has been answered, so the test waits for that,
  // within the same time limit.
  EXPECT_TRUE(server_->wait_until_pages_told_quit(std::chrono::seconds(kWatchdogSeconds)));
  // After the join nothing writes to events any more, so it is read below without the lock.
  reader.join();

  EXPECT_THAT(events, HasSubstr("event: state\ndata: {\"version\":"));
  EXPECT_THAT(events, HasSubstr("event: vibration\ndata: {\"count\":1}\n\n"));
  EXPECT_THAT(events, HasSubstr("event: quit\n"));
  // The state can still be read after the quit; only the new click is turned away.
  const Reply last = get("/api/state");
  EXPECT_EQ(last.body.at("quit"), true);
  EXPECT_EQ(post("/api/click", R"({"object":"countBtn"})").status, 503) << "the app has ended";
}

}  // namespace
}  // namespace tvremote
