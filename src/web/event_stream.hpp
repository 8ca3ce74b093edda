#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "web/snapshot_feed.hpp"

namespace tvremote {

// A signal that went to the emitter, with its JSON and the event that carries it.
SignalEvent signal_event(std::uint64_t seq, std::string json);

// The open event streams of a server, and how many of them have told their page that the app
// quit. Any thread.
class StreamRegistry {
 public:
  explicit StreamRegistry(std::size_t max_streams) : max_streams_(max_streams) {}

  // False when max_streams are open already.
  bool try_open();
  void close(bool told_quit);
  void mark_told_quit();
  // Blocks until every open stream has told its page that the app quit, or `timeout` passes.
  bool wait_until_all_told_quit(std::chrono::milliseconds timeout);

 private:
  std::size_t max_streams_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t open_ = 0;
  std::size_t told_quit_ = 0;
};

// What one page's stream of Server-Sent Events says, without the sending: at every new version
// "change" with what changed when the page has the version before it, else "state" with the whole
// snapshot; "vibration" at every vibration, "quit" once the app has quit. The first events carry
// the whole snapshot, so a page that reconnects catches up; a page that fell behind gets the
// whole latest one, skipping the versions between.
class EventStream {
 public:
  static constexpr std::string_view kKeepAlive = ": keep-alive\n\n";

  // What to send for one snapshot: `before` and `news` (the buzzes and signals since the page's
  // last events, text that `snapshot` holds), the snapshot's state or change event (`body`,
  // held by `snapshot` too), then `after`.
  struct Events {
    std::string before;
    SnapshotPtr snapshot;
    std::string_view news;
    std::string_view body;
    std::string after;
  };

  // Holds one of the registry's places, which try_open() must have given; freed on destruction.
  explicit EventStream(StreamRegistry& registry) : registry_(registry) {}
  ~EventStream();
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // The events due now that `latest` is the newest snapshot; nothing when the page has it.
  std::optional<Events> due(const SnapshotPtr& latest) const;
  // Once the events went out.
  void sent(const Events& events);

 private:
  StreamRegistry& registry_;
  bool started_ = false;
  bool told_quit_ = false;
  std::uint64_t version_ = 0;
  std::uint64_t vibrations_ = 0;
  std::uint64_t last_signal_ = 0;
};

}  // namespace tvremote
