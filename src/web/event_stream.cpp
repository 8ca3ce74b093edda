#include "web/event_stream.hpp"

#include <memory>
#include <utility>

namespace tvremote {
namespace {

std::string event(std::string_view name, std::string_view data) {
  return "event: " + std::string(name) + "\ndata: " + std::string(data) + "\n\n";
}

}  // namespace

SignalEvent signal_event(std::uint64_t seq, std::string json) {
  auto framed = std::make_shared<const std::string>(event("signal", json));
  // `json` is moved away here, so the framed event has to be built from it first.
  return SignalEvent{seq, std::make_shared<const std::string>(std::move(json)), std::move(framed)};
}

bool StreamRegistry::try_open() {
  std::lock_guard lock(mutex_);
  if (open_ >= max_streams_) return false;
  ++open_;
  return true;
}

void StreamRegistry::close(bool told_quit) {
  {
    std::lock_guard lock(mutex_);
    // Both counts change under one lock so that a waiter never compares halves. With two streams
    // open and one told, closing the other leaves 1 and 1, which ends the wait.
    --open_;
    if (told_quit) --told_quit_;
  }
  changed_.notify_all();
}

void StreamRegistry::mark_told_quit() {
  {
    std::lock_guard lock(mutex_);
    ++told_quit_;
  }
  changed_.notify_all();
}

bool StreamRegistry::wait_until_all_told_quit(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // With no stream open the counts are 0 and 0, and it returns true at once.
  return changed_.wait_for(lock, timeout, [&] { return told_quit_ == open_; });
}

EventStream::~EventStream() {
  registry_.close(told_quit_);
}

std::optional<EventStream::Events> EventStream::due(const SnapshotPtr& latest) const {
  if (!latest || (started_ && latest->version() == version_)) return std::nullopt;
  Events events;
  events.snapshot = latest;
  const bool has_previous =
      started_ && !latest->change_event().empty() && latest->since() == version_;
  events.body = has_previous ? latest->change_event() : latest->state_event();
  if (!started_) {
    // A page that lost the server retries after a second. Vibrations from before the page
    // connected are past, and it reads the signals from before with GET /api/signals.
    events.before = "retry: 1000\n\n";
  } else if (vibrations_ == latest->news_vibrations() &&
             last_signal_ == latest->news_last_signal()) {
    // Up to date but for this snapshot, as most pages are: the news made once for them all.
    events.news = latest->news();
  } else {
    events.before = latest->news_since(vibrations_, last_signal_);
  }
  if (latest->quit() && !told_quit_) events.after = event("quit", "{}");
  return events;
}

void EventStream::sent(const Events& events) {
  started_ = true;
  version_ = events.snapshot->version();
  vibrations_ = events.snapshot->vibrations();
  last_signal_ = events.snapshot->last_signal();
  // Counted once per stream; a second count would keep told_quit_ from matching open_.
  if (!events.after.empty() && !told_quit_) {
    told_quit_ = true;
    registry_.mark_told_quit();
  }
}

}  // namespace tvremote
