/*
 * Checks how snapshots become server-sent events and which of them each page receives. A
 * PublishedSnapshot holds the text of its whole state and, when built on a predecessor, of the
 * change since it. An EventStream, one for each page, compares the latest snapshot with what its
 * page already has and works out what is due. A StreamRegistry limits the open streams and knows
 * whether all were told that the app quit. The tests use one thread and zero timeouts, so nothing
 * here waits.
 */
#include "web/event_stream.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tvremote {
namespace {

// Built without a predecessor, so a stream sends such a snapshot as a whole state event, never as
// a change.
SnapshotPtr published(std::uint64_t version, std::uint64_t vibrations = 0, bool quit = false) {
  Snapshot snapshot;
  snapshot.version = version;
  snapshot.scene = "room";
  snapshot.vibrations = vibrations;
  snapshot.quit = quit;
  return std::make_shared<const PublishedSnapshot>(snapshot);
}

// What the stream sends for `latest`, marked as sent; "" when nothing is due.
std::string send(EventStream& stream, const SnapshotPtr& latest) {
  // due() works out the events and sent() confirms them. Both steps are needed: the tests call
  // this repeatedly on one stream and expect each call to give only what is new.
  const std::optional<EventStream::Events> due = stream.due(latest);
  if (!due) return "";
  stream.sent(*due);
  return due->before + std::string(due->news) + std::string(due->body) + due->after;
}

std::string state_event(const SnapshotPtr& snapshot) {
  return std::string(snapshot->state_event());
}

TEST(PublishedSnapshotTest, MakesItsTextOnceForTheAnswerAndTheEvent) {
  const SnapshotPtr snapshot = published(4);
  // The first 25 characters end inside the scene's name, "room", which pins "version" and "scene"
  // as the first members.
  EXPECT_EQ(std::string(snapshot->json().substr(0, 25)), R"({"version":4,"scene":"roo)");
  EXPECT_EQ(std::string(snapshot->state_event()),
            "event: state\ndata: " + std::string(snapshot->json()) + "\n\n");
  // The answer is a view of the event's own text.
  EXPECT_GE(snapshot->json().data(), snapshot->state_event().data());
  // Both ends of the JSON lie within the event's characters, so the two share one buffer and the
  // state is not stored twice.
  EXPECT_LE(snapshot->json().data() + snapshot->json().size(),
            snapshot->state_event().data() + snapshot->state_event().size());
}

TEST(SnapshotFeedTest, KeepsTheLatestAndTellsItsListener) {
  SnapshotFeed feed;
  EXPECT_EQ(feed.latest(), nullptr);
  int told = 0;
  feed.set_listener([&told] { ++told; });
  Snapshot snapshot;
  snapshot.version = 7;
  feed.publish(snapshot);
  ASSERT_NE(feed.latest(), nullptr);
  EXPECT_EQ(feed.latest()->version(), 7u);
  EXPECT_EQ(feed.latest(), feed.latest()) << "one text for every reader";
  // An empty function removes the listener, so the publication that follows leaves the count at 1.
  feed.set_listener({});
  feed.publish(snapshot);
  EXPECT_EQ(told, 1);
}

TEST(SnapshotFeedTest, AHeldFeedShowsTheSnapshotAtOnceAndTellsItsListenerOnceAfterTheLastHold) {
  SnapshotFeed feed;
  int told = 0;
  feed.set_listener([&told] { ++told; });
  Snapshot snapshot;
  {
    const SnapshotFeed::Hold outer(feed);
    {
      // Holds nest: the end of the inner one must not release the news while the outer one lives.
      const SnapshotFeed::Hold inner(feed);
      snapshot.version = 1;
      feed.publish(snapshot);
      snapshot.version = 2;
      feed.publish(snapshot);
      ASSERT_NE(feed.latest(), nullptr);
      EXPECT_EQ(feed.latest()->version(), 2u) << "readers see it before the news";
    }
    EXPECT_EQ(told, 0) << "another hold still lives";
  }
  // Two publications under the holds make one call, since a listener reads only the latest
  // snapshot anyway.
  EXPECT_EQ(told, 1);
  { const SnapshotFeed::Hold nothing_published(feed); }
  EXPECT_EQ(told, 1) << "no news without a publication";
}

class EventStreamTest : public ::testing::Test {
 protected:
  // Room for four streams; googletest builds a new fixture for each test, so no places carry over.
  StreamRegistry registry_{4};
};

TEST_F(EventStreamTest, TellsEachNewSnapshotVibrationAndTheQuit) {
  // try_open() reserves a place and must succeed before an EventStream is made on the registry;
  // the stream gives the place back when it is destroyed.
  ASSERT_TRUE(registry_.try_open());
  EventStream stream(registry_);
  EXPECT_EQ(send(stream, nullptr), "") << "nothing before the first snapshot";
  const SnapshotPtr first = published(4, /*vibrations=*/2);  // before the page came: not buzzed
  // The first send also carries the retry line, which tells the browser to wait 1000 ms before
  // reconnecting. The 2 vibrations already counted become the starting point and cause no buzz.
  EXPECT_EQ(send(stream, first), "retry: 1000\n\n" + state_event(first));
  EXPECT_EQ(send(stream, first), "") << "the page has it";

  const SnapshotPtr buzzed = published(5, 4);
  // The count rose from 2 to 4, so two events are due, and both carry the new total rather than 3
  // and then 4.
  EXPECT_EQ(send(stream, buzzed),
            "event: vibration\ndata: {\"count\":4}\n\n"
            "event: vibration\ndata: {\"count\":4}\n\n" +
                state_event(buzzed));

  const SnapshotPtr quit = published(6, 4, true);
  // The state goes out before the quit, so the page has the last snapshot when it learns of the
  // end.
  EXPECT_EQ(send(stream, quit), state_event(quit) + "event: quit\ndata: {}\n\n");
  EXPECT_TRUE(registry_.wait_until_all_told_quit(std::chrono::milliseconds(0)));
  const SnapshotPtr after = published(7, 4, true);
  EXPECT_EQ(send(stream, after), state_event(after)) << "quit is told once";
}

TEST_F(EventStreamTest, APageThatHasThePreviousVersionGetsTheChangeAndOneBehindTheWhole) {
  ASSERT_TRUE(registry_.try_open());
  EventStream stream(registry_);
  Snapshot snapshot;
  snapshot.version = 1;
  snapshot.scene = "room";
  const auto first = std::make_shared<const PublishedSnapshot>(snapshot);
  snapshot.version = 2;
  snapshot.vibrations = 1;
  const auto second = std::make_shared<const PublishedSnapshot>(snapshot, first.get());
  // The change lists only what differs from the predecessor: the scene is still "room" and is left
  // out. "since" names the version a page must have for the change to apply.
  EXPECT_EQ(std::string(second->change_event()),
            "event: change\ndata: {\"version\":2,\"since\":1,\"vibrations\":1}\n\n");
  snapshot.version = 3;
  const auto third = std::make_shared<const PublishedSnapshot>(snapshot, second.get());

  EXPECT_EQ(send(stream, second), "retry: 1000\n\n" + state_event(second))
      << "a new page gets the whole snapshot";
  // The page has version 2 and this change is since 2, so the short event is enough.
  EXPECT_EQ(send(stream, third), std::string(third->change_event()));
  snapshot.version = 5;
  const auto fifth = std::make_shared<const PublishedSnapshot>(snapshot, third.get());
  snapshot.version = 6;
  // Its change is since 5, but the page still has 3, so applying it would lose whatever 5 brought.
  const auto sixth = std::make_shared<const PublishedSnapshot>(snapshot, fifth.get());
  EXPECT_EQ(send(stream, sixth), state_event(sixth)) << "the page missed version 5";
}

TEST_F(EventStreamTest, ManyVibrationsBetweenTwoLooksBuzzAFewTimes) {
  ASSERT_TRUE(registry_.try_open());
  EventStream stream(registry_);
  send(stream, published(1));
  const std::string text = send(stream, published(2, 40));
  std::size_t buzzes = 0;
  for (std::size_t at = text.find("event: vibration"); at != std::string::npos;
       at = text.find("event: vibration", at + 1)) {
    ++buzzes;
  }
  // The count jumped by 40, from 0, yet only 5 events go out: buzzes are capped for each send.
  EXPECT_EQ(buzzes, 5u);
}

TEST_F(EventStreamTest, EachPageGetsTheBuzzesAndSignalsItHasNotHad) {
  ASSERT_TRUE(registry_.try_open() && registry_.try_open());
  EventStream current(registry_);
  EventStream behind(registry_);
  Snapshot snapshot;
  snapshot.scene = "room";
  std::vector<SignalEvent> signals;
  // Each call adds one vibration and one signal, so version 3 comes with 3 vibrations and three
  // signals. The list is copied into each snapshot, so later additions leave earlier snapshots as
  // they were.
  const auto publish = [&](std::uint64_t version, const PublishedSnapshot* previous) {
    snapshot.version = version;
    ++snapshot.vibrations;
    signals.push_back(signal_event(version, "{\"seq\":" + std::to_string(version) + "}"));
    snapshot.signals = std::make_shared<const std::vector<SignalEvent>>(signals);
    return std::make_shared<const PublishedSnapshot>(snapshot, previous);
  };
  const SnapshotPtr first = publish(1, nullptr);
  send(current, first);
  send(behind, first);
  const SnapshotPtr second = publish(2, first.get());
  // The signal at index 1 belongs to version 2; the one before it is not repeated. Buzzes come
  // first, then signals, then the state or change.
  EXPECT_EQ(send(current, second), "event: vibration\ndata: {\"count\":2}\n\n" + *signals[1].event +
                                       std::string(second->change_event()));
  const SnapshotPtr third = publish(3, second.get());
  EXPECT_EQ(send(current, third), "event: vibration\ndata: {\"count\":3}\n\n" + *signals[2].event +
                                      std::string(third->change_event()));
  // This page stopped at version 1, so it is owed two buzzes and the signals of versions 2 and 3.
  // The change since 2 does not fit it, so the whole state follows.
  EXPECT_EQ(send(behind, third),
            "event: vibration\ndata: {\"count\":3}\n\n"
            "event: vibration\ndata: {\"count\":3}\n\n" +
                *signals[1].event + *signals[2].event + state_event(third))
      << "what the page missed of the second, as well";
}

TEST_F(EventStreamTest, RegistryCountsOpenStreamsUpToItsLimit) {
  std::vector<std::unique_ptr<EventStream>> streams;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(registry_.try_open());
    streams.push_back(std::make_unique<EventStream>(registry_));
  }
  EXPECT_FALSE(registry_.try_open());
  // Destroying a stream frees its place, which the next try_open() takes.
  streams.pop_back();
  EXPECT_TRUE(registry_.try_open());
  streams.push_back(std::make_unique<EventStream>(registry_));

  // Not every page was told the app quit: one that was sent nothing keeps the wait from ending.
  const SnapshotPtr quit = published(3, 0, true);
  // Starts at 1 to leave the first stream untold; that one alone must keep the answer false.
  for (std::size_t i = 1; i < streams.size(); ++i) send(*streams[i], quit);
  EXPECT_FALSE(registry_.wait_until_all_told_quit(std::chrono::milliseconds(0)));
  send(*streams[0], quit);
  EXPECT_TRUE(registry_.wait_until_all_told_quit(std::chrono::milliseconds(0)));
  streams.clear();
  // With no streams open there is no one left to tell, so the wait succeeds.
  EXPECT_TRUE(registry_.wait_until_all_told_quit(std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace tvremote
