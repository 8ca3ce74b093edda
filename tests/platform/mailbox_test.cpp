#include "platform/mailbox.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tvremote {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(MailboxTest, TheOwnerTakesWhatCameInPostingOrderAndAClosedMailboxDropsWhatComes) {
  std::vector<std::string> rung;
  Mailbox<std::string> box([&rung] { rung.push_back("first"); });
  EXPECT_TRUE(box.post("a"));
  box.set_doorbell([&rung] { rung.push_back("second"); });
  EXPECT_TRUE(box.post("b"));
  EXPECT_EQ(box.take_all(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(box.empty());

  EXPECT_TRUE(box.post("dropped with the close"));
  box.close();
  EXPECT_FALSE(box.post("late"));
  box.wake();
  EXPECT_TRUE(box.take_all().empty());
  EXPECT_EQ(rung, (std::vector<std::string>{"first", "second", "second"}))
      << "a replaced or closed mailbox's doorbell rings no more";
}

TEST(MailboxTest, AWaitEndsWhenWhatCameIsEnoughOrAWakeComesElseAtItsDeadline) {
  Mailbox<int> box;
  const auto over_two = [](const std::vector<int>& items) { return items.size() >= 2; };
  box.post(1);
  const auto soon = Clock::now() + 20ms;
  box.wait(soon, over_two);
  EXPECT_GE(Clock::now(), soon) << "one item is not enough";

  std::thread poster([&box] { box.post(2); });
  box.wait(std::nullopt, over_two);
  poster.join();
  EXPECT_EQ(box.take_all().size(), 2u);

  box.wake();
  EXPECT_TRUE(box.ready(over_two));
  box.wait(Clock::now() + 10s, over_two);
  EXPECT_FALSE(box.ready(over_two)) << "the wait used the wake-up up";
  std::thread waker([&box] { box.wake(); });
  box.wait(std::nullopt, over_two);
  waker.join();
}

}  // namespace
}  // namespace tvremote
