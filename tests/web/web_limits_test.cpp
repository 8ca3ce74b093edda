// The server against clients that do not play by the rules: too slow, too big, too many, or
// malformed on purpose. Limits are short here, so no test waits long for a deadline.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/raw_http.hpp"
#include "support/still_app.hpp"
#include "web/page_assets.hpp"
#include "web/server/web_server.hpp"

namespace tvremote {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing_support::body_of;
using testing_support::RawConnection;
using testing_support::status_of;
using testing_support::StillApp;

// Each test starts a real server inside the test process, sends it raw bytes over loopback and
// checks the answer, or how long the server keeps the connection open. The fixture owns the app
// and the server, and start() must run before a request is built, because the Host line needs the
// port the server got. Tests about time compare the elapsed time with a short limit. Tests about a
// bound fill it, add one more client and see who is closed or refused.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
// The longest a test waits for an answer or a close. The limits in short_limits() are all far
// shorter, so a wait that lasts this long is a failure and not a slow pass.
constexpr auto kWatchdog = 10s;

// The 300 ms deadlines lie well below the 2 s ones, so the time of a close tells which limit
// caused it. Limits not set here keep their defaults, and a test that must keep a deadline out of
// play raises it itself.
WebServerLimits short_limits() {
  WebServerLimits limits;
  limits.head_deadline = 300ms;
  limits.idle_timeout = 2s;
  limits.body_deadline = 300ms;
  limits.write_deadline = 2s;
  return limits;
}

// The second field of statm counts resident pages, so 2560 pages of 4096 bytes give 10 MiB. It
// covers the whole process, server and test client alike, so only a difference between two
// readings says anything about the server.
double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

class WebLimitsTest : public ::testing::Test {
 protected:
  void start(WebServerLimits limits = short_limits()) {
    WebServerOptions options;
    options.limits = limits;
    // Port 0 lets the kernel pick a free port, so test runs side by side do not collide. port()
    // reads back the one it chose.
    auto started = WebServer::start(app_, {"127.0.0.1", 0}, AccessToken(kToken), options);
    ASSERT_TRUE(started.ok()) << started.error();
    server_ = std::move(started.value());
  }

  std::uint16_t port() const { return server_->address().port; }
  std::string host_line() const { return "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n"; }
  // Puts `more` straight after the Host and Authorization lines, so it must be whole lines, each
  // ending in CRLF. A Host line passed in it becomes a second one, which the malformed cases use.
  std::string request(std::string_view method, std::string_view path, std::string_view more = {},
                      std::string_view body = {}) const {
    std::string text = std::string(method) + " " + std::string(path) + " HTTP/1.1\r\n" +
                       host_line() + "Authorization: Bearer " + kToken + "\r\n" + std::string(more);
    // A caller that frames the body itself keeps its framing, even a false one: a length of
    // 1073741824 goes out as written with no body behind it.
    const bool framed = more.find("Content-Length") != std::string_view::npos ||
                        more.find("Transfer-Encoding") != std::string_view::npos;
    // A POST without a body still says Content-Length: 0, while a GET without one says nothing.
    // The body {"object":"okBtn"} gets a length of 18.
    if (!framed && (!body.empty() || method == "POST")) {
      text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return text + "\r\n" + std::string(body);
  }
  // One request on a connection of its own; the whole answer.
  std::string exchange(const std::string& bytes) const {
    // The result of send is not checked: the server may refuse before it has read everything, and
    // what counts is its answer.
    RawConnection connection(port());
    EXPECT_TRUE(connection.connected());
    connection.send(bytes);
    return connection.receive_response(kWatchdog);
  }

  // Declared before server_, so it is destroyed after it: the app is still there while the server
  // shuts down.
  StillApp app_;
  std::unique_ptr<WebServer> server_;
};

TEST_F(WebLimitsTest, ASlowClientIsCutAtTheHeadDeadlineWhileOthersAreServed) {
  start();
  std::vector<std::unique_ptr<RawConnection>> trickling;
  for (int i = 0; i < 80; ++i) {
    trickling.push_back(std::make_unique<RawConnection>(port()));
    // The blank line that ends a head is left out, so the server goes on waiting for more header
    // lines.
    ASSERT_TRUE(trickling.back()->send("GET /api/state HTTP/1.1\r\n" + host_line()));
  }
  const auto began = std::chrono::steady_clock::now();
  bool served = false;
  std::size_t cut = 0;
  for (int line = 0; cut < trickling.size() && std::chrono::steady_clock::now() - began < kWatchdog;
       ++line) {
    // Counted afresh each round, since a closed connection fails again in every later round. The
    // loop ends once a single round finds all 80 closed.
    cut = 0;
    for (auto& connection : trickling) {
      // Each client adds a line about every 20 ms, so a timer restarted by each byte would not run
      // out; only a deadline for the whole head cuts these. A send can still succeed just after
      // the other side has closed, hence the second check.
      if (!connection->send("X-Line-" + std::to_string(line) + ": 1\r\n") ||
          connection->closed_within(0ms)) {
        ++cut;
      }
    }
    // Asked in the first round only, while the 80 unfinished heads are still within their 300 ms.
    if (!served) {
      const std::string answer = exchange(request("GET", "/api/state"));
      EXPECT_EQ(status_of(answer), 200) << answer;
      EXPECT_LT(std::chrono::steady_clock::now() - began, 300ms) << "served while they trickle";
      served = true;
    }
    std::this_thread::sleep_for(20ms);
  }
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_EQ(cut, trickling.size());
  EXPECT_GE(took, 300ms) << "none is cut before its deadline";
  EXPECT_LT(took, 3s);
}

TEST_F(WebLimitsTest, AConnectionThatSendsNothingIsCutAtTheHeadDeadline) {
  start();
  RawConnection silent(port());
  ASSERT_TRUE(silent.connected());
  const auto began = std::chrono::steady_clock::now();
  EXPECT_TRUE(silent.closed_within(kWatchdog));
  const auto took = std::chrono::steady_clock::now() - began;
  // 50 ms below the deadline, because the server may start its clock before `began` is read.
  EXPECT_GE(took, 250ms) << "cut before its deadline";
  EXPECT_LT(took, short_limits().idle_timeout) << "held as long as a kept-alive connection";
}

TEST_F(WebLimitsTest, MalformedOrOutsizedRequestsGetAClearRefusal) {
  start();
  const std::string nested_within_cap =
      "{\"object\":" + std::string(30'000, '[') + "\"x\"" + std::string(30'000, ']') + "}";
  struct Case {
    const char* what;
    std::string bytes;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"a head over 16 KiB",
       request("GET", "/api/state", "X-Big: " + std::string(20'000, 'a') + "\r\n"), 431,
       "head is larger than 16 KiB"},
      {"a body announced over the cap",
       request("POST", "/api/click", "Content-Length: 1073741824\r\n"), 413, "larger than 64 KiB"},
      {"a negative length", request("GET", "/api/state", "Content-Length: -1\r\n"), 400,
       "malformed"},
      {"a body nested without bound", request("POST", "/api/click", {}, nested_within_cap), 400,
       "nested deeper than"},
      {"an urlencoded body over 8 KiB",
       request("POST", "/api/click", "Content-Type: application/x-www-form-urlencoded\r\n",
               "a=" + std::string(9000, 'b')),
       400, "not valid JSON"},
      {"two Host headers", request("GET", "/api/state", "Host: attacker.example\r\n"), 400,
       "one Host"},
      {"two Origin headers",
       request("POST", "/api/back",
               "Origin: http://127.0.0.1:1\r\nOrigin: http://attacker.example\r\n"),
       400, "one Origin"},
      {"two Authorization headers",
       request("GET", "/api/state", "Authorization: Bearer 00000000000000000000000000000000\r\n"),
       400, "one Authorization"},
      {"a NUL byte in the body, the rest after it unread by the parser",
       request("POST", "/api/use-model", {}, std::string("{\"model\":2}\0{\"x\":1}", 20)), 400,
       "NUL byte"},
      {"an empty Origin", request("POST", "/api/back", "Origin: \r\n"), 403, "another site"},
      {"no Host", "GET /api/state HTTP/1.1\r\n\r\n", 403, "does not serve the host"},
  };
  for (const Case& c : cases) {
    const std::string answer = exchange(c.bytes);
    EXPECT_EQ(status_of(answer), c.status) << c.what << ": " << answer.substr(0, 300);
    EXPECT_THAT(body_of(answer), HasSubstr(c.says)) << c.what;
  }
}

// Bodies that arrive in pieces, too big to be sent whole before the answer: each is cut off at the
// cap, the answer comes early, and the server's memory stays where it was.
TEST_F(WebLimitsTest, FloodsAreRefusedEarlyWithMemoryFlat) {
  start();
  struct Case {
    const char* what;
    std::string head;
    std::string piece;
    int status;
  };
  // 61 bytes a line. The pieces below hold whole lines or whole chunks, so they can be sent again
  // and again and still read as one unbroken request.
  const std::string flood_line = "X-Flood: " + std::string(50, 'f') + "\r\n";
  std::string header_piece;
  while (header_piece.size() < 64 * 1024) header_piece += flood_line;
  // Chunk sizes are hexadecimal: 2000 announces 8192 bytes. No chunk of size 0 follows, so the
  // body has no end.
  const std::string chunk = "2000\r\n" + std::string(0x2000, 'x') + "\r\n";
  std::string chunk_piece;
  while (chunk_piece.size() < 64 * 1024) chunk_piece += chunk;
  // Once the chunk framing is removed, this is one long run of opening brackets. The expected 413
  // rather than 400 means the size cap decides before the nesting does.
  std::string nesting_piece;
  while (nesting_piece.size() < 64 * 1024)
    nesting_piece += "2000\r\n" + std::string(0x2000, '[') + "\r\n";
  const Case cases[] = {
      {"a header flood without the token", "GET /api/state HTTP/1.1\r\n" + host_line(),
       header_piece, 431},
      {"a chunked body without end",
       request("POST", "/api/click", "Transfer-Encoding: chunked\r\n"), chunk_piece, 413},
      {"a chunked body nested without end",
       request("POST", "/api/click", "Transfer-Encoding: chunked\r\n"), nesting_piece, 413},
  };
  for (const Case& c : cases) {
    // Read after the pieces are built, so their own memory is not counted as growth.
    const double before = resident_mib();
    RawConnection connection(port());
    ASSERT_TRUE(connection.send(c.head)) << c.what;
    std::string answer;
    std::size_t sent = 0;
    // Up to 100 MiB, until the answer is there.
    while (sent < 100u * 1024 * 1024 && answer.find("\r\n\r\n") == std::string::npos) {
      // A failed send means the server has closed its side; the answer may still be waiting to be
      // read below.
      if (!connection.send(c.piece)) break;
      sent += c.piece.size();
      // Takes only what has already arrived, so that reading does not slow the flood.
      answer += connection.receive(0ms);
    }
    answer += connection.receive(kWatchdog, "\r\n\r\n");
    EXPECT_EQ(status_of(answer), c.status) << c.what << ": " << answer.substr(0, 200);
    // Far above the caps themselves, since the kernel's socket buffers take in bytes that the
    // server has not read.
    EXPECT_LT(sent, 16u * 1024 * 1024) << c.what << ": refused only after " << sent << " bytes";
    EXPECT_LT(resident_mib() - before, 16.0) << c.what;
  }
}

TEST_F(WebLimitsTest, ARangeHeaderGetsTheWholeFile) {
  start();
  std::string ranges = "Range: bytes=0-0";
  // Gives 0-0,1-1 and so on up to 999-999, about 7.8 KB, which stays under the 16 KiB head limit.
  // The answer is then about the ranges and not about the size.
  for (int i = 1; i < 1000; ++i) ranges += "," + std::to_string(i) + "-" + std::to_string(i);
  const std::string answer = exchange(request("GET", "/app.js", ranges + "\r\n"));
  EXPECT_EQ(status_of(answer), 200);
  EXPECT_EQ(body_of(answer), find_page_asset("/app.js")->bytes);
}

TEST_F(WebLimitsTest, AKeptAliveConnectionServesRequestAfterRequest) {
  start();
  RawConnection connection(port());
  for (int i = 0; i < 50; ++i) {
    // All 50 go over one connection, so bytes left over from one request or answer would spoil the
    // next.
    ASSERT_TRUE(connection.send(request("POST", "/api/click", {}, R"({"object":"okBtn"})")));
    const std::string answer = connection.receive_response(kWatchdog);
    ASSERT_EQ(status_of(answer), 200) << "request " << i << ": " << answer;
    EXPECT_THAT(answer, HasSubstr("Connection: keep-alive"));
  }
}

TEST_F(WebLimitsTest, AtTheConnectionBoundTheOldestIdleOneMakesRoom) {
  WebServerLimits limits = short_limits();
  limits.max_connections = 4;
  limits.head_deadline = 10s;  // none of them is cut for slowness here
  limits.idle_timeout = 10s;
  start(limits);
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(std::make_unique<RawConnection>(port()));
    // Each is known to the server before the next comes.
    ASSERT_TRUE(idle.back()->send(request("GET", "/api/state")));
    // Once its answer is in, the connection is idle, which is the state that lets the server close
    // it for a newcomer.
    ASSERT_EQ(status_of(idle.back()->receive_response(kWatchdog)), 200);
  }
  EXPECT_EQ(status_of(exchange(request("GET", "/api/state"))), 200);
  EXPECT_TRUE(idle[0]->closed_within(kWatchdog)) << "the oldest idle connection made room";
  // With both timeouts at 10 s, a close this soon could only come from making room.
  EXPECT_FALSE(idle[3]->closed_within(100ms));
}

TEST_F(WebLimitsTest, HeadOnAPageFileAnswersGetsHeadWithoutABody) {
  start();
  for (const char* path : {"/", "/app.js"}) {
    SCOPED_TRACE(path);
    const std::string get = exchange(request("GET", path));
    RawConnection connection(port());
    ASSERT_TRUE(connection.send(request("HEAD", path)));
    const std::string head = connection.receive(kWatchdog, "\r\n\r\n");
    // The 4 takes in the blank line itself, so the two heads must match byte for byte, up to and
    // including their end.
    EXPECT_EQ(head, get.substr(0, get.find("\r\n\r\n") + 4));
    // Kept alive, the next answer starts right after the head: no body came between.
    ASSERT_TRUE(connection.send(request("GET", "/api/state")));
    EXPECT_EQ(status_of(connection.receive_response(kWatchdog)), 200);
  }
}

// A refused HEAD gets the refusal's head alone: a body after it would be read as the start of
// the next answer.
TEST_F(WebLimitsTest, ARefusedHeadGetsTheHeadWithoutABody) {
  start();
  const std::string host = host_line();
  const struct {
    const char* what;
    std::string bytes;
    int status;
  } cases[] = {
      {"no token", "HEAD /api/state HTTP/1.1\r\n" + host + "\r\n", 401},
      {"two Host headers", request("HEAD", "/api/state", "Host: attacker.example\r\n"), 400},
      {"a host it does not serve",
       "HEAD /api/state HTTP/1.1\r\nHost: attacker.example\r\nAuthorization: Bearer " +
           std::string(kToken) + "\r\n\r\n",
       403},
      {"a head over 16 KiB",
       request("HEAD", "/api/state", "X-Big: " + std::string(20'000, 'a') + "\r\n"), 431},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawConnection connection(port());
    ASSERT_TRUE(connection.send(c.bytes));
    const std::string answer = connection.receive_response(kWatchdog);
    EXPECT_EQ(status_of(answer), c.status);
    EXPECT_THAT(answer, HasSubstr("Content-Length: "));
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "") << "no body after the head";
  }
}

// At the connection bound, the connection closed to make room is one that costs least: a
// refused one lingering, then one still sending its body, before a page's idle one.
TEST_F(WebLimitsTest, AtTheBoundRefusedAndTricklingConnectionsGoBeforeAnIdleOne) {
  const struct {
    const char* what;
    bool trickles;  // else has no token
    // What the server sends once it waits on the client as the case says.
    const char* waiting_mark;
  } cases[] = {
      {"refused without the token, lingering", false, "HTTP/1.1 401"},
      {"trickling its body", true, "HTTP/1.1 100 Continue\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WebServerLimits limits = short_limits();
    // One idle connection and three others fill the bound, so the request that follows forces one
    // out.
    limits.max_connections = 4;
    limits.head_deadline = 10s;
    limits.body_deadline = 10s;
    limits.idle_timeout = 10s;
    start(limits);
    // Opened first, so it is the oldest: if age alone decided, this would be the one closed.
    RawConnection idle(port());
    ASSERT_TRUE(idle.send(request("GET", "/api/state")));
    ASSERT_EQ(status_of(idle.receive_response(kWatchdog)), 200);
    std::vector<std::unique_ptr<RawConnection>> others;
    for (int i = 0; i < 3; ++i) {
      others.push_back(std::make_unique<RawConnection>(port()));
      const std::string opening =
          c.trickles
              ? request("POST", "/api/click", "Expect: 100-continue\r\nContent-Length: 100\r\n")
              : "GET /api/state HTTP/1.1\r\n" + host_line() + "\r\n";
      ASSERT_TRUE(others.back()->send(opening));
      // Seeing the mark proves that the server has reached the state under test before the next
      // client connects.
      ASSERT_THAT(others.back()->receive(kWatchdog, c.waiting_mark), HasSubstr(c.waiting_mark));
    }
    EXPECT_EQ(status_of(exchange(request("GET", "/api/state"))), 200);
    EXPECT_FALSE(idle.closed_within(100ms)) << "the page's idle connection stays";
    // Ends this case's server while its clients are still connected, so the next case starts with
    // no connections counted.
    server_.reset();
  }
}

TEST_F(WebLimitsTest, EventStreamsAreBoundedAndALeavingPageFreesItsPlace) {
  WebServerLimits limits = short_limits();
  limits.max_event_streams = 2;
  start(limits);
  const std::string open = request("GET", "/api/events");
  std::vector<std::unique_ptr<RawConnection>> pages;
  for (int i = 0; i < 2; ++i) {
    pages.push_back(std::make_unique<RawConnection>(port()));
    ASSERT_TRUE(pages.back()->send(open));
    const std::string first = pages.back()->receive(kWatchdog, "\"quit\":false}\n\n");
    EXPECT_THAT(first, HasSubstr("event: state\ndata: {\"version\":1,\"scene\":\"still\""));
  }
  // Both places are taken, so a third stream is refused rather than an open one closed.
  EXPECT_EQ(status_of(exchange(open)), 503);
  pages.pop_back();
  // The server notices the page left without writing to it.
  std::string answer;
  // The server learns of the departure in its own time, so a 503 is tried again after 10 ms. Each
  // attempt closes its connection before the next, and reads only the head, because a stream that
  // opens has no end to wait for.
  for (int attempt = 0; attempt < 100 && status_of(answer) != 200; ++attempt) {
    RawConnection again(port());
    again.send(open);
    answer = again.receive(kWatchdog, "\r\n\r\n");
    if (status_of(answer) != 200) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(status_of(answer), 200);
}

TEST_F(WebLimitsTest, APageThatStopsReadingIsCutAtTheWriteDeadlineWhileOthersReadOn) {
  WebServerLimits limits = short_limits();
  limits.write_deadline = 500ms;
  start(limits);
  const std::string open = request("GET", "/api/events");
  // A small receive buffer leaves the kernel little room to absorb a snapshot for a client that
  // does not read.
  RawConnection stalled(port(), /*receive_buffer_bytes=*/4096);
  ASSERT_TRUE(stalled.send(open));
  ASSERT_THAT(stalled.receive(kWatchdog, "\"quit\":false}\n\n"), HasSubstr("event: state"));
  RawConnection reading(port());
  ASSERT_TRUE(reading.send(open));
  ASSERT_THAT(reading.receive(kWatchdog, "\"quit\":false}\n\n"), HasSubstr("event: state"));
  // A page that falls behind is sent only the latest snapshot, once its last write went out, so
  // it stalls a write only when one snapshot is more than the kernel holds for it.
  Snapshot big;
  big.scene = std::string(8 << 20, 's');
  // Reads on until `mark` has gone by, keeping only what may be the start of it.
  const auto read_past = [&reading](const std::string& mark) {
    std::string window;
    const auto give_up = std::chrono::steady_clock::now() + kWatchdog;
    while (std::chrono::steady_clock::now() < give_up) {
      const std::optional<std::string> got = reading.receive_some(100ms);
      if (!got) return false;
      window += *got;
      if (window.find(mark) != std::string::npos) return true;
      // Keeps the last mark.size() bytes, so a mark split over two reads is still found while 8
      // MiB snapshots do not pile up. For "version":2, that is 12 bytes.
      if (window.size() > mark.size()) window.erase(0, window.size() - mark.size());
    }
    return false;
  };
  // Starts at 2 because the app's first snapshot is version 1. The reader must have all of version
  // 2 before 3 is published, or it could be sent just the later one and the wait for 2 would fail.
  for (std::uint64_t version = 2; version < 4; ++version) {
    big.version = version;
    // A new scene each time, so that each is sent whole rather than as a change.
    big.scene[0] = static_cast<char>('a' + version);
    app_.snapshots().publish(big);
    ASSERT_TRUE(read_past("\"version\":" + std::to_string(version) + ",")) << version;
    ASSERT_TRUE(read_past("\"quit\":false}\n\n")) << version;
  }
  // Reading now would let the write go on, so the deadline is let pass first.
  std::this_thread::sleep_for(limits.write_deadline + 500ms);
  EXPECT_TRUE(stalled.closed_within(kWatchdog));
}

TEST_F(WebLimitsTest, AnActionTheLoopNeverTakesGets503AndIsNeverDone) {
  start();
  const std::string answer =
      exchange(request("POST", "/api/click", {}, R"({"object":"stuckBtn"})"));
  EXPECT_EQ(status_of(answer), 503);
  EXPECT_THAT(body_of(answer), HasSubstr("did not answer within 200 ms"));
  // Null would mean the click did not reach the app at all, and the next line dereferences it.
  ASSERT_NE(app_.stuck, nullptr);
  // take() must fail once the client has been told 503; otherwise a user who tries again could
  // have the click done twice.
  EXPECT_FALSE(app_.stuck->take()) << "a late loop must not do it";
}

TEST_F(WebLimitsTest, StopEndsAtOnceWhateverTheClientsDo) {
  start();
  RawConnection trickling(port());
  trickling.send("GET /api/state HTTP/1.1\r\n");
  RawConnection stream(port());
  stream.send(request("GET", "/api/events"));
  // Waits for the first event, so that the stream is known to be open when stop() is called.
  stream.receive(kWatchdog, "\n\n");
  const auto began = std::chrono::steady_clock::now();
  server_->stop();
  // Inside the timed span, so the destructor has to be quick as well as stop().
  server_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - began, 500ms);
  EXPECT_TRUE(trickling.closed_within(kWatchdog));
  EXPECT_TRUE(stream.closed_within(kWatchdog));
}

}  // namespace
}  // namespace tvremote
