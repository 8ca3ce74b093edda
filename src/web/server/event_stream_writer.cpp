#include "web/server/event_stream_writer.hpp"

#include <array>
#include <memory>
#include <optional>
#include <span>

namespace tvremote::server {

// An open event stream. New snapshots are written to it straight from the wake-up that
// announces them; its coroutine sends what a slow page did not take at once, and the
// keep-alive comments.
struct LiveStream {
  // Shared with the read that watches for the page leaving, which may end after the stream.
  struct Watch {
    explicit Watch(asio::io_context& io) : wake(io) {}
    asio::steady_timer wake;
    bool gone = false;
    std::array<char, 64> scratch{};
  };

  LiveStream(ServerCore& owner, Connection& on)
      : core(owner),
        connection(on),
        events(owner.streams()),
        watch(std::make_shared<Watch>(owner.io())),
        place(owner.join_streams(*this)) {}
  ~LiveStream() { core.leave_streams(place); }
  LiveStream(const LiveStream&) = delete;
  LiveStream& operator=(const LiveStream&) = delete;

  ServerCore& core;
  Connection& connection;
  EventStream events;
  std::shared_ptr<Watch> watch;
  bool writing = false;  // the coroutine is waiting for a write to be taken
  std::optional<EventStream::Events> unsent;
  std::size_t unsent_from = 0;  // the bytes of `unsent` already sent
  SteadyClock::time_point last_write = SteadyClock::now();
  ServerCore::StreamPlace place;
};

namespace {

std::array<asio::const_buffer, 4> buffers_of(const EventStream::Events& events) {
  return {asio::buffer(events.before), asio::buffer(events.news), asio::buffer(events.body),
          asio::buffer(events.after)};
}

std::size_t size_of(const EventStream::Events& events) {
  return events.before.size() + events.news.size() + events.body.size() + events.after.size();
}

// Writes the events due to `live` now that `latest` is the newest snapshot, as far as its socket
// takes them now; false when it ended.
bool send_now(LiveStream& live, const SnapshotPtr& latest) {
  if (live.watch->gone) return false;
  // While the coroutine writes (the rest of a batch, a comment), the socket is its own; it
  // looks again after.
  if (live.writing || live.unsent) return true;
  std::optional<EventStream::Events> due = live.events.due(latest);
  if (!due) return true;
  ErrorCode error;
  const std::size_t sent = live.connection.socket().write_some(buffers_of(*due), error);
  if (error && error != asio::error::would_block) {
    live.watch->gone = true;
    live.watch->wake.cancel();
    return false;
  }
  if (sent == size_of(*due)) {
    live.events.sent(*due);
    live.last_write = SteadyClock::now();
    return true;
  }
  // The page reads slowly: the rest goes out as it reads, within the write deadline.
  live.unsent = std::move(due);
  live.unsent_from = sent;
  live.watch->wake.cancel();
  return true;
}

// Waits for the write of `buffers` to be taken, within the write deadline; false when it was not.
asio::awaitable<bool> write_waiting(LiveStream& live, std::span<const asio::const_buffer> buffers) {
  live.connection.expires_after(live.connection.limits().write_deadline);
  live.writing = true;
  const ErrorCode error = co_await live.connection.write_all(buffers);
  live.writing = false;
  if (!error) live.last_write = SteadyClock::now();
  co_return !error;
}

}  // namespace

void send_to_live_streams(ServerCore& core) {
  // Read once for every stream: the feed's lock is not taken per page.
  const SnapshotPtr latest = core.app().snapshots().latest();
  core.send_to_each_stream([&latest](LiveStream& live) { send_now(live, latest); });
}

asio::awaitable<void> run_event_stream(ServerCore& core, Connection& connection, WebResponse head) {
  const WebServerLimits& limits = connection.limits();
  if (!co_await write_response(connection, head, false)) co_return;
  LiveStream live(core, connection);
  // A page that leaves is noticed at once, not at the next write: the page never sends
  // anything, so any end of a read is the end of the stream.
  connection.socket().async_read_some(asio::buffer(live.watch->scratch),
                                      [watch = live.watch](ErrorCode, std::size_t) {
                                        watch->gone = true;
                                        watch->wake.cancel();
                                      });
  while (!live.watch->gone) {
    if (live.unsent) {
      if (!co_await write_waiting(live, bytes_after(buffers_of(*live.unsent), live.unsent_from)))
        co_return;
      live.events.sent(*live.unsent);
      live.unsent.reset();
    } else if (!send_now(live, core.app().snapshots().latest())) {
      co_return;
    } else if (live.unsent) {
      continue;
    } else if (SteadyClock::now() - live.last_write >= limits.keep_alive_comment) {
      const std::array<asio::const_buffer, 1> comment{asio::buffer(EventStream::kKeepAlive)};
      if (!co_await write_waiting(live, comment)) co_return;
    } else {
      co_await sleep_until(live.watch->wake, live.last_write + limits.keep_alive_comment);
    }
  }
}

}  // namespace tvremote::server
