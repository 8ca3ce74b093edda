/*
 * Checks which posted tasks end the two kinds of wait of a MainQueue, using real time: 30 ms for a
 * wait that must run its course and 10 s for waits that must be cut short.
 */
#include "runtime/engine/main_queue.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace tvremote {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(MainQueueTest, OnlyUrgentWorkCutsTheWaitForTheFrameSlotButAnyWorkEndsAWaitForWork) {
  MainQueue queue;
  queue.post(MainQueue::Task{[] {}, kNoObject, false});
  const auto slot = Clock::now() + 30ms;
  queue.wait_for_slot(slot);
  EXPECT_GE(Clock::now(), slot) << "work that is not urgent waits for the frame slot";

  // Both return at once: the task still waits to be taken.
  const auto timer = Clock::now() + 10s;
  queue.wait_for_work(timer);
  EXPECT_LT(Clock::now(), timer) << "work ends a wait for the next timer";
  // With no timer to wait for, only the queued task can end this wait; without it the test would
  // hang.
  queue.wait_for_work(std::nullopt);
  EXPECT_EQ(queue.take_all().size(), 1u);

  queue.post(MainQueue::Task{[] {}, kNoObject, true});
  const auto far = Clock::now() + 10s;
  queue.wait_for_slot(far);
  EXPECT_LT(Clock::now(), far) << "urgent work starts the next frame at once";
  EXPECT_EQ(queue.take_all().size(), 1u);
}

}  // namespace
}  // namespace tvremote
