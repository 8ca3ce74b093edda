// The server's deadlines share one timer: each is told once it passed, not before its latest time
// when it moved, never when cleared; and a request's wait for the app's answer takes the answer
// whether it comes before the wait or during it, gives up at its deadline, and drops what comes
// after.
#include "web/server/deadlines.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "web/server/answer_waits.hpp"

namespace tvremote::server {
namespace {

using namespace std::chrono_literals;

struct Told final : Expiring {
  Told(Deadlines& deadlines, std::vector<std::string>& log, std::string name)
      : deadline(deadlines, *this), log_(log), name_(std::move(name)) {}
  void expire() override {
    log_.push_back(name_);
    told_at = SteadyClock::now();
  }
  Deadline deadline;
  SteadyClock::time_point told_at;

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

TEST(DeadlinesTest, EachIsToldOnceNotBeforeItsLatestTimeAndNeverOnceCleared) {
  boost::asio::io_context io;
  Deadlines deadlines(io);
  std::vector<std::string> log;
  Told later(deadlines, log, "later");
  Told moved(deadlines, log, "moved");
  Told cleared(deadlines, log, "cleared");
  Told earliest(deadlines, log, "earliest");
  const auto start = SteadyClock::now();
  later.deadline.set(start + 120ms);
  moved.deadline.set(start + 20ms);
  cleared.deadline.set(start + 30ms);
  // Before the time the timer is set for.
  earliest.deadline.set(start + 5ms);
  moved.deadline.set(start + 80ms);
  cleared.deadline.clear();

  // Nothing is left to wait for once the last is told, so the run ends.
  io.run_for(10s);
  EXPECT_EQ(log, (std::vector<std::string>{"earliest", "moved", "later"}));
  EXPECT_GE(earliest.told_at - start, 5ms);
  EXPECT_GE(moved.told_at - start, 80ms) << "told at the time it had before it moved";
  EXPECT_GE(later.told_at - start, 120ms);
}

WebResponse answer_of(std::string text) {
  WebResponse response;
  response.text = std::move(text);
  return response;
}

// Runs the wait of `ticket` on `io` and keeps what it ends with.
void follow(boost::asio::io_context& io, const AnswerWaits::Ticket& ticket,
            SteadyClock::time_point deadline, std::optional<std::optional<WebResponse>>& ended) {
  boost::asio::co_spawn(
      io,
      [&ticket, deadline, &ended]() -> boost::asio::awaitable<void> {
        ended = co_await ticket.answer_by(deadline);
      },
      boost::asio::detached);
}

TEST(AnswerWaitsTest, AnAnswerBeforeOrDuringTheWaitIsTakenAndNoneMeansTheDeadline) {
  boost::asio::io_context io;
  Deadlines deadlines(io);
  AnswerWaits waits(deadlines);
  const auto far = SteadyClock::now() + 10s;

  const AnswerWaits::Ticket early(waits);
  waits.answer(early.id(), answer_of("early"));
  std::optional<std::optional<WebResponse>> early_ended;
  follow(io, early, far, early_ended);

  const AnswerWaits::Ticket during(waits);
  std::optional<std::optional<WebResponse>> during_ended;
  follow(io, during, far, during_ended);

  const AnswerWaits::Ticket unanswered(waits);
  std::optional<std::optional<WebResponse>> unanswered_ended;
  follow(io, unanswered, SteadyClock::now() + 30ms, unanswered_ended);

  io.poll();
  ASSERT_TRUE(early_ended && *early_ended);
  EXPECT_EQ((*early_ended)->body(), "early");
  EXPECT_FALSE(during_ended) << "ended without its answer";
  // Resumed at once, inside the call that hands the answer over.
  waits.answer(during.id(), answer_of("during"));
  ASSERT_TRUE(during_ended && *during_ended);
  EXPECT_EQ((*during_ended)->body(), "during");

  // Ends once the last wait has given up.
  io.run_for(10s);
  ASSERT_TRUE(unanswered_ended);
  EXPECT_FALSE(*unanswered_ended) << "an answer out of nowhere";
}

TEST(AnswerWaitsTest, AnAnswerForAClosedTicketIsDroppedAndWaitsLeftAtTheEndEndWithTheContext) {
  std::optional<std::optional<WebResponse>> ended;
  {
    boost::asio::io_context io;
    Deadlines deadlines(io);
    AnswerWaits waits(deadlines);
    AnswerWaits::Id closed_id = 0;
    {
      const AnswerWaits::Ticket closed(waits);
      closed_id = closed.id();
    }
    waits.answer(closed_id, answer_of("late"));

    const AnswerWaits::Ticket left(waits);
    follow(io, left, SteadyClock::now() + 10s, ended);
    io.poll();
    waits.end_all();
    deadlines.stop();
  }
  // The sanitizer build finds what the end leaked or touched after it went.
  EXPECT_FALSE(ended);
}

}  // namespace
}  // namespace tvremote::server
