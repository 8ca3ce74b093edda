// The main thread's waits serve the web page: a page is answered while the main queue waits,
// another thread's post still ends that wait, and the wait for the pages to hear of a quit
// serves them until every one has, as the wait for the last answers serves until each is written.
#include "app/gateway/server_waiter.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/engine/main_queue.hpp"
#include "support/raw_http.hpp"
#include "support/still_app.hpp"

namespace tvremote {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ::testing::HasSubstr;
using testing_support::RawConnection;
using testing_support::StillApp;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr auto kWatchdog = 10s;
constexpr std::string_view kFirstStateEnd = "\"quit\":false}\n\n";

class ServerWaiterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WebServerOptions options;
    options.run_by_caller = true;
    auto started = WebServer::start(app_, {"127.0.0.1", 0}, AccessToken(kToken), options);
    ASSERT_TRUE(started.ok()) << started.error();
    server_ = std::move(started.value());
    waiter_.emplace(*server_);
    queue_.set_waiter(&*waiter_);
  }
  void TearDown() override { queue_.set_waiter(nullptr); }

  std::string request(std::string_view path) const {
    return "GET " + std::string(path) +
           " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_->address().port) +
           "\r\nAuthorization: Bearer " + kToken + "\r\n\r\n";
  }

  // Runs `pages` on a thread of their own, which then posts urgent work, while this thread
  // waits on the main queue as the engine does before its next frame slot. True when that post
  // ended the wait.
  bool serve_while(const std::function<void()>& pages) {
    std::thread other([&] {
      pages();
      queue_.post(MainQueue::Task{[] {}, kNoObject, true});
    });
    const auto far = Clock::now() + kWatchdog;
    queue_.wait_for_slot(far);
    const bool ended_by_post = Clock::now() < far;
    other.join();
    return ended_by_post && queue_.take_all().size() == 1;
  }

  StillApp app_;
  std::unique_ptr<WebServer> server_;
  std::optional<ServerWaiter> waiter_;
  MainQueue queue_;
};

TEST_F(ServerWaiterTest, TheMainQueuesWaitServesAndAPostFromAnotherThreadEndsIt) {
  std::string answer;
  EXPECT_TRUE(serve_while([&] {
    RawConnection page(server_->address().port);
    page.send(request("/api/state"));
    answer = page.receive_response(kWatchdog);
  }));
  EXPECT_EQ(testing_support::status_of(answer), 200) << answer;
}

TEST_F(ServerWaiterTest, WaitingForThePagesToHearOfTheQuitServesThemUntilEveryOneHas) {
  std::vector<std::unique_ptr<RawConnection>> pages;
  ASSERT_TRUE(serve_while([&] {
    for (int i = 0; i < 3; ++i) {
      pages.push_back(std::make_unique<RawConnection>(server_->address().port));
      pages.back()->send(request("/api/events"));
      pages.back()->receive(kWatchdog, kFirstStateEnd);
    }
  }));
  Snapshot last;
  last.version = 2;
  last.scene = "still";
  last.quit = true;
  app_.snapshots().publish(last);
  EXPECT_TRUE(server_->wait_until_pages_told_quit(kWatchdog));
  for (const std::unique_ptr<RawConnection>& page : pages) {
    EXPECT_THAT(page->receive(kWatchdog, "event: quit"), HasSubstr("event: quit"));
  }
}

TEST_F(ServerWaiterTest, WaitingForTheLastAnswersServesUntilEveryRequestReadHasItsAnswer) {
  std::string answer;
  std::thread page([&] {
    RawConnection connection(server_->address().port);
    const std::string body = R"({"object":"stuckBtn"})";
    connection.send(
        "POST /api/click HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_->address().port) +
        "\r\nAuthorization: Bearer " + kToken +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    answer = connection.receive_response(kWatchdog);
  });
  const auto give_up = Clock::now() + kWatchdog;
  while (!app_.stuck && Clock::now() < give_up) server_->run_one_until(give_up);
  ASSERT_TRUE(app_.stuck);
  // As the gateway answers what waits once the app has ended.
  app_.stuck->fail("the app has ended");
  EXPECT_TRUE(server_->wait_until_answered(kWatchdog));
  server_->stop();
  page.join();
  EXPECT_EQ(testing_support::status_of(answer), 503) << answer;
  EXPECT_THAT(answer, HasSubstr("the app has ended"));
}

}  // namespace
}  // namespace tvremote
