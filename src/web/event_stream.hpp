#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

#include "web/app_gateway.hpp"

namespace tvremote {

struct EventStreamTiming {
  // How long one step waits for a change; bounds how long a stopping server waits for it.
  std::chrono::milliseconds wait_slice{250};
  // A comment line after this much silence, so a client that left is noticed by a failed write.
  std::chrono::milliseconds keep_alive{10'000};
};

// The open event streams of a server. Any thread.
class StreamRegistry {
 public:
  explicit StreamRegistry(std::size_t max_streams) : max_streams_(max_streams) {}

  // False when the server is stopping or already serves max_streams.
  bool try_open();
  void close(bool told_quit);
  void mark_told_quit();
  // Blocks until every open stream has told its page that the app quit, or `timeout` passes.
  bool wait_until_all_told_quit(std::chrono::milliseconds timeout);

  void stop();
  bool stopping() const;

 private:
  std::size_t max_streams_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t open_ = 0;
  std::size_t told_quit_ = 0;
  bool stopping_ = false;
};

// One page's stream of Server-Sent Events: "state" with the new version at every change of the
// snapshot, "vibration" at every vibration, "quit" once the app has quit, and a keep-alive
// comment in silence. The first step sends the current version, so a page that reconnects
// catches up.
class EventStream {
 public:
  using Write = std::function<bool(std::string_view)>;

  // Only after registry.try_open() succeeded; the stream closes its place when destroyed.
  EventStream(AppGateway& app, StreamRegistry& registry, EventStreamTiming timing = {});
  ~EventStream();
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // Waits at most one slice for a change and writes what is due. False when the stream should
  // end: the client left (a write failed) or the server is stopping.
  bool step(const Write& write);

 private:
  bool send_changes(const Write& write, std::uint64_t seen, bool first);

  AppGateway& app_;
  StreamRegistry& registry_;
  EventStreamTiming timing_;
  bool started_ = false;
  bool told_quit_ = false;
  std::uint64_t version_ = 0;
  std::uint64_t vibrations_ = 0;
  std::chrono::steady_clock::time_point last_write_;
};

}  // namespace tvremote
