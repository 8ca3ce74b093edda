/*
 * Tests CurlHttpClient against real servers on loopback, covering success, error statuses,
 * redirects, the body cap, refused schemes and certificates, timeouts and shutdown. The client
 * transfers on a worker thread and hands each completion to a queue that the test thread drains,
 * so a Pending becomes done only when the test runs that queue. Most tests go through fetch(),
 * which makes one request and pumps the queue until the answer is in. Those that care about
 * threads or ordering hold the Pending themselves and step the queue by hand.
 */
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "runtime/os/curl_http_client.hpp"
#include "runtime/os/os_test_support.hpp"
#include "support/local_http_server.hpp"

namespace tvremote {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Upper limit for waits that should end much sooner; it turns a hang into a failed test.
constexpr auto kWatchdog = 10s;

// Stands in for the engine's main-thread queue: the client posts into it from its worker,
// and the test thread runs the tasks.
class MainQueue {
 public:
  // The returned function holds a pointer to this queue, so the queue has to outlive any client
  // given it.
  PostToMain poster() {
    return [this](std::function<void()> task) {
      {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
      }
      posted_.notify_all();
    };
  }

  // Waits until at least one task is posted; false when the watchdog fires first.
  bool wait_for_task() {
    // Leaves the task in the queue, so a test can look at the state between posting and running.
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, kWatchdog, [this] { return !tasks_.empty(); });
  }

  // Runs posted tasks on this thread until `done` holds; false when the watchdog fires.
  bool run_until(const std::function<bool()>& done) {
    // One deadline for the whole call: a steady trickle of tasks cannot keep pushing the limit
    // back.
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!posted_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) return false;
      std::deque<std::function<void()>> ready;
      // Takes the whole batch and releases the lock before running it. The worker can post
      // meanwhile, and a task that posts to this queue does not deadlock on the mutex. The batch
      // runs to its end even if `done` turns true halfway.
      ready.swap(tasks_);
      lock.unlock();
      for (auto& task : ready) task();
    }
    return true;
  }

  bool empty() {
    std::lock_guard lock(mutex_);
    return tasks_.empty();
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

using testing_support::Gate;
using testing_support::LocalServer;

constexpr const char* kAdUnits = R"({"AppID":"ca-app-pub-1~2","BannerID":"ca-app-pub-1/3"})";

class HttpGet : public ::testing::Test {
 protected:
  // Runs before any member is destroyed, so a handler still held at the gate by /stall can return
  // and the server can shut down.
  ~HttpGet() override { stall_.open(); }

  HttpResponse fetch(const std::string& url) {
    Pending<HttpResponse> pending = client_->get(url);
    EXPECT_TRUE(main_.run_until([&] { return pending.done(); })) << "no response for " << url;
    // A value may only be read once it is there. After a timeout the test gets an empty response
    // and fails on its checks instead of stopping inside this helper.
    return pending.done() ? pending.value() : HttpResponse{};
  }

  void make_client(HttpTimeouts timeouts) {
    client_ = std::make_unique<CurlHttpClient>(main_.poster(), timeouts);
  }

  // Member order matters from here on. The server's handler uses the gate and the client posts
  // into main_, so each is declared before its user and destroyed after it.
  Gate stall_;
  LocalServer server_{[this](httplib::Server& server) {
    server.Get("/units", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(kAdUnits, "application/json");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("no such file", "text/plain");
    });
    server.Get(R"(/bytes/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      // The number in the path is the body length: /bytes/3 answers "bbb".
      response.set_content(std::string(std::stoul(request.matches[1]), 'b'), "text/plain");
    });
    server.Get("/endless", [](const httplib::Request&, httplib::Response& response) {
      // No length up front; stops by itself after 64 MiB if nobody hangs up.
      response.set_chunked_content_provider(
          "text/plain", [](std::size_t sent, httplib::DataSink& sink) {
            static const std::string chunk(64 * 1024, 'e');
            // 64 MiB in chunks of 64 KiB is 1024 writes, far beyond the client's cap. A failed
            // write means that the client hung up, and returning false ends the response.
            if (sent >= 64u * 1024 * 1024 || !sink.write(chunk.data(), chunk.size())) return false;
            return true;
          });
    });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/units");
    });
    server.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
      // Starts from an allowed http URL and leads to a file, so it tests the scheme check on
      // redirects and not just on the first URL.
      response.set_redirect("file:///etc/hostname");
    });
    server.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
      // Blocks until the gate opens, which keeps a transfer in flight for as long as a test wants.
      stall_.hold();
      response.set_content("late", "text/plain");
    });
  }};
  MainQueue main_;
  std::unique_ptr<CurlHttpClient> client_ = std::make_unique<CurlHttpClient>(main_.poster());
};

TEST_F(HttpGet, AnOkResponseCompletesOnTheMainThreadWithItsBody) {
  Pending<HttpResponse> pending = client_->get(server_.url("/units"));
  ASSERT_TRUE(main_.wait_for_task());
  // The completion is posted by now but has not run. If the worker completed the Pending directly,
  // this would already be true.
  EXPECT_FALSE(pending.done()) << "completed off the main thread";

  ASSERT_TRUE(main_.run_until([&] { return pending.done(); }));
  EXPECT_EQ(pending.value().status, 200);
  EXPECT_EQ(pending.value().body, kAdUnits);
  EXPECT_THAT(pending.value().error, IsEmpty());
}

TEST_F(HttpGet, AnErrorStatusIsAResponseNotATransportError) {
  const HttpResponse response = fetch(server_.url("/missing"));
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.body, "no such file");
  EXPECT_THAT(response.error, IsEmpty());
}

TEST_F(HttpGet, RedirectsAreFollowedWithinHttp) {
  const HttpResponse response = fetch(server_.url("/moved"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, kAdUnits);
}

TEST_F(HttpGet, ARefusedConnectionGivesAnErrorText) {
  // A bound socket that never listens keeps the port ours and refuses every connection.
  const int socket_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so bind picks a free one and getsockname below tells which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length), 0);

  const HttpResponse response =
      fetch("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/units");
  ::close(socket_fd);
  // Zero means that no HTTP response arrived at all, unlike the 404 above, which is a response
  // with an empty error.
  EXPECT_EQ(response.status, 0);
  EXPECT_THAT(response.error, HasSubstr("Failed to connect"));
}

TEST_F(HttpGet, BodiesAreCappedAtOneMebibyte) {
  struct Case {
    std::string path;
    bool too_large;
  };
  // The limit itself is allowed: 1048576 bytes pass and 1048577 do not. /endless announces no
  // length, so the cap has to hold while counting bytes as they arrive and cannot rely on a
  // header.
  const Case cases[] = {
      {"/bytes/" + std::to_string(kMaxHttpBody), false},
      {"/bytes/" + std::to_string(kMaxHttpBody + 1), true},
      {"/endless", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const HttpResponse response = fetch(server_.url(c.path));
    // The headers came in before the body grew too long, so the status is kept beside the error.
    EXPECT_EQ(response.status, 200);
    EXPECT_LE(response.body.size(), kMaxHttpBody);
    if (c.too_large) {
      EXPECT_EQ(response.error, "response body exceeds 1 MiB");
    } else {
      EXPECT_THAT(response.error, IsEmpty());
      EXPECT_EQ(response.body.size(), kMaxHttpBody);
    }
  }
}

TEST_F(HttpGet, OnlyHttpAndHttpsAreSpoken) {
  const std::string urls[] = {
      "file:///etc/hostname",
      "ftp://127.0.0.1/units.json",
      "dict://127.0.0.1/word",
      server_.url("/to-file"),
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    const HttpResponse response = fetch(url);
    EXPECT_THAT(response.error, HasSubstr("only http and https URLs are allowed"));
    EXPECT_THAT(response.body, IsEmpty());
  }
}

TEST_F(HttpGet, AnHttpsPeerWithAnUntrustedCertificateIsRefused) {
  testing::TempDir dir;
  const std::string cert = (dir.path() / "cert.pem").string();
  const std::string key = (dir.path() / "key.pem").string();
  const std::string make_certificate =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
      "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
      key + "' -out '" + cert + "' >/dev/null 2>&1";
  if (std::system(make_certificate.c_str()) != 0)
    GTEST_SKIP() << "the openssl command is needed to make a self-signed certificate";

  LocalServer tls(
      [](httplib::Server& server) {
        server.Get("/units", [](const httplib::Request&, httplib::Response& response) {
          response.set_content(kAdUnits, "application/json");
        });
      },
      std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()), "https");
  const HttpResponse response = fetch(tls.url("/units"));
  // The handshake fails before any request is sent, which leaves no status and no body.
  EXPECT_EQ(response.status, 0);
  EXPECT_THAT(response.body, IsEmpty());
  EXPECT_THAT(response.error, HasSubstr("SSL certificate problem"));
}

TEST_F(HttpGet, MalformedUrlsGiveAnErrorText) {
  // The explicit length of 24 keeps the zero byte and "hidden" in the string: 17 characters up to
  // the slash, one zero byte and six letters. Without it the string would end at the slash and be
  // a well-formed URL.
  for (const std::string& url : {std::string("not a url"), std::string("http://"),
                                 std::string("http://127.0.0.1/\0hidden", 24)}) {
    SCOPED_TRACE(url);
    const HttpResponse response = fetch(url);
    EXPECT_EQ(response.status, 0);
    EXPECT_THAT(response.error, ::testing::Not(IsEmpty()));
  }
}

TEST_F(HttpGet, ATransferThatRunsTooLongTimesOut) {
  // Replaces the fixture's client with one that allows 200 ms in total. Connecting succeeds at
  // once and the handler never answers, so it is the total limit that ends the transfer.
  make_client(HttpTimeouts{.connect = 5s, .total = 200ms});
  const HttpResponse response = fetch(server_.url("/stall"));
  EXPECT_THAT(response.error, HasSubstr("timed out"));
}

TEST_F(HttpGet, QueuedRequestsEachGetTheirOwnResponse) {
  std::vector<Pending<HttpResponse>> pendings;
  for (const char* path : {"/units", "/missing", "/bytes/3"})
    pendings.push_back(client_->get(server_.url(path)));
  // Waits for the last request only. That the earlier ones are done as well shows that answers are
  // delivered in the order asked.
  ASSERT_TRUE(main_.run_until([&] { return pendings.back().done(); }));
  for (const auto& pending : pendings) ASSERT_TRUE(pending.done());
  EXPECT_EQ(pendings[0].value().status, 200);
  EXPECT_EQ(pendings[1].value().status, 404);
  EXPECT_EQ(pendings[2].value().body, "bbb");
}

TEST_F(HttpGet, DestroyingTheClientAbortsItsTransferAndPostsNothing) {
  Pending<HttpResponse> in_flight = client_->get(server_.url("/stall"));
  // Makes sure that the first transfer has reached the server, so the reset below hits one request
  // in flight and one still queued.
  ASSERT_TRUE(stall_.wait_until_entered());
  Pending<HttpResponse> queued = client_->get(server_.url("/units"));
  client_.reset();
  // Opened only after the client is gone, so the late answer has nobody to go to. Opening it
  // earlier would let the transfer finish and post.
  stall_.open();
  EXPECT_TRUE(main_.empty());
  EXPECT_FALSE(in_flight.done());
  EXPECT_FALSE(queued.done());
}

std::ptrdiff_t threads_of_this_process() {
  // Linux lists one entry per thread of the process here.
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return std::distance(begin(tasks), end(tasks));
}

// A joined thread can stay listed for a moment: join returns once the thread has left its
// code, and the kernel takes it off the list a little later. The count it settled on, or the
// last seen when the watchdog fires.
std::ptrdiff_t threads_once_settled_at(std::ptrdiff_t expected) {
  const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
  std::ptrdiff_t count = threads_of_this_process();
  // Polls because the count drops a little after the join. On timeout it returns the wrong count,
  // and the caller's comparison then reports it.
  while (count != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
    count = threads_of_this_process();
  }
  return count;
}

TEST(HttpClientStart, NothingStartsBeforeTheFirstRequest) {
  MainQueue main;
  // Measured as a baseline, because the test process may already have other threads.
  const std::ptrdiff_t before = threads_of_this_process();
  auto client = std::make_unique<CurlHttpClient>(main.poster());
  EXPECT_EQ(threads_of_this_process(), before);

  // A port that nothing on loopback listens on; the answer does not matter here.
  Pending<HttpResponse> pending = client->get("http://127.0.0.1:1/units");
  // Exactly one more: the worker is started by the first get(), not by the constructor. Resetting
  // the client must then bring the count back to the baseline.
  EXPECT_EQ(threads_of_this_process(), before + 1);
  client.reset();
  EXPECT_EQ(threads_once_settled_at(before), before);
}

}  // namespace
}  // namespace tvremote
