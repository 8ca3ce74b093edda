#include "web/event_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tvremote {
namespace {

// A gateway whose state the test sets; a wait returns at once with the version as set, or
// with `latest` when the snapshot lags behind it.
class ScriptedApp final : public AppGateway {
 public:
  Snapshot state;
  std::uint64_t latest = 0;

  Expected<Snapshot> snapshot() override { return state; }
  Expected<ClickReply> click(const std::string&) override { return Error{"not used"}; }
  Expected<std::uint64_t> press_back() override { return Error{"not used"}; }
  Expected<std::uint64_t> set_paused(bool) override { return Error{"not used"}; }
  Expected<OverlayReply> act_on_overlay(const std::string&, OverlayAction) override {
    return Error{"not used"};
  }
  std::uint64_t version() const override { return std::max(latest, state.version); }
  std::uint64_t wait_for_change(std::uint64_t, std::chrono::milliseconds) override {
    return version();
  }
  std::vector<LogLineView> log_since(std::uint64_t) override { return {}; }
};

class EventStreamTest : public ::testing::Test {
 protected:
  EventStreamTest() { state().version = 4; }

  Snapshot& state() { return app_.state; }
  // One step; what it wrote.
  std::string step(EventStream& stream) {
    std::string written;
    EXPECT_TRUE(stream.step([&](std::string_view text) {
      written += text;
      return true;
    }));
    return written;
  }

  ScriptedApp app_;
  StreamRegistry registry_{4};
  // No keep-alive wait, so an idle step shows its comment at once.
  EventStreamTiming timing_{std::chrono::milliseconds(1), std::chrono::milliseconds(0)};
};

TEST_F(EventStreamTest, TellsEachChangeVibrationAndTheQuit) {
  state().vibrations = 2;  // before the page came: not buzzed
  ASSERT_TRUE(registry_.try_open());
  EventStream stream(app_, registry_, timing_);
  EXPECT_EQ(step(stream), "retry: 1000\n\nevent: state\ndata: {\"version\":4}\n\n");
  EXPECT_EQ(step(stream), ": keep-alive\n\n");

  state().version = 5;
  state().vibrations = 4;
  EXPECT_EQ(step(stream),
            "event: vibration\ndata: {\"count\":4}\n\n"
            "event: vibration\ndata: {\"count\":4}\n\n"
            "event: state\ndata: {\"version\":5}\n\n");

  state().version = 6;
  state().quit = true;
  EXPECT_EQ(step(stream), "event: state\ndata: {\"version\":6}\n\nevent: quit\ndata: {}\n\n");
  EXPECT_TRUE(registry_.wait_until_all_told_quit(std::chrono::milliseconds(0)));
  state().version = 7;
  EXPECT_EQ(step(stream), "event: state\ndata: {\"version\":7}\n\n") << "quit is told once";
}

// Once the app has ended, its last snapshot stays behind the version that announced it.
TEST_F(EventStreamTest, ASnapshotBehindTheVersionIsToldOnce) {
  ASSERT_TRUE(registry_.try_open());
  EventStream stream(app_, registry_, timing_);
  step(stream);
  state().quit = true;
  app_.latest = 5;
  EXPECT_EQ(step(stream), "event: state\ndata: {\"version\":5}\n\nevent: quit\ndata: {}\n\n");
  EXPECT_EQ(step(stream), ": keep-alive\n\n");
}

TEST_F(EventStreamTest, EndsWhenTheClientLeavesOrTheServerStops) {
  ASSERT_TRUE(registry_.try_open());
  EventStream gone(app_, registry_, timing_);
  EXPECT_FALSE(gone.step([](std::string_view) { return false; }));

  ASSERT_TRUE(registry_.try_open());
  EventStream stopped(app_, registry_, timing_);
  step(stopped);
  registry_.stop();
  EXPECT_FALSE(stopped.step([](std::string_view) { return true; }));
  EXPECT_FALSE(registry_.try_open()) << "a stopping server opens no stream";
}

TEST_F(EventStreamTest, RegistryCountsOpenStreamsUpToItsLimit) {
  std::vector<std::unique_ptr<EventStream>> streams;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(registry_.try_open());
    streams.push_back(std::make_unique<EventStream>(app_, registry_, timing_));
  }
  EXPECT_FALSE(registry_.try_open());
  streams.pop_back();
  EXPECT_TRUE(registry_.try_open());
  streams.push_back(std::make_unique<EventStream>(app_, registry_, timing_));

  // Not every page was told the app quit: one that never stepped keeps the wait from ending.
  state().quit = true;
  for (std::size_t i = 1; i < streams.size(); ++i) step(*streams[i]);
  EXPECT_FALSE(registry_.wait_until_all_told_quit(std::chrono::milliseconds(0)));
  step(*streams[0]);
  EXPECT_TRUE(registry_.wait_until_all_told_quit(std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace tvremote
