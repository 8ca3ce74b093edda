/*
 * Frames each snapshot as Server-Sent Events and hands the newest one to whoever asks. Publishing
 * works out the change and the news against the previous snapshot before taking the feed's lock,
 * then swaps the pointer and calls the listener under that lock. The whole state is framed when
 * first asked for. While a hold lives the listener is not called, and the last hold to end makes
 * one call for everything published meanwhile.
 */
#include "web/snapshot_feed.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "web/snapshot_change.hpp"

namespace tvremote {
namespace {

constexpr std::string_view kStatePrefix = "event: state\ndata: ";
constexpr std::string_view kChangePrefix = "event: change\ndata: ";
constexpr std::string_view kEventEnd = "\n\n";

}  // namespace

PublishedSnapshot::PublishedSnapshot(Snapshot snapshot, const PublishedSnapshot* previous)
    : snapshot_(std::move(snapshot)),
      vibration_event_(
          "event: vibration\ndata: {\"count\":" + std::to_string(snapshot_.vibrations) + "}\n\n") {
  // Without one before it, no page is owed news of this one.
  const PublishedSnapshot& before = previous != nullptr ? *previous : *this;
  // These two counts tell which pages `news_` fits: those that had exactly this many vibrations
  // and this last signal.
  news_vibrations_ = before.vibrations();
  news_last_signal_ = before.last_signal();
  if (previous == nullptr) return;
  news_ = news_since(news_vibrations_, news_last_signal_);
  // Without a change text, `change_event_` stays empty and `since_` stays 0.
  if (std::optional<std::string> change = change_json(previous->snapshot_, snapshot_)) {
    change_event_.reserve(kChangePrefix.size() + change->size() + kEventEnd.size());
    change_event_.append(kChangePrefix).append(*change).append(kEventEnd);
    since_ = previous->version();
  }
}

std::string PublishedSnapshot::news_since(std::uint64_t vibrations,
                                          std::uint64_t last_signal) const {
  std::string news;
  // The comparison also protects the unsigned subtraction below, which would wrap if the count had
  // gone down.
  if (snapshot_.vibrations > vibrations) {
    // From 2 to 12 vibrations the difference is 10, cut to 5 events, and each of them carries the
    // count 12.
    const std::uint64_t buzzes =
        std::min(snapshot_.vibrations - vibrations, kMaxVibrationEventsAtOnce);
    for (std::uint64_t i = 0; i < buzzes; ++i) news += vibration_event_;
  }
  if (snapshot_.signals) {
    for (const SignalEvent& signal : *snapshot_.signals) {
      if (signal.seq > last_signal) news += *signal.event;
    }
  }
  return news;
}

std::uint64_t PublishedSnapshot::last_signal() const {
  const SignalLog& log = snapshot_.signals;
  return log && !log->empty() ? log->back().seq : 0;
}

std::string_view PublishedSnapshot::state_event() const {
  // Several threads may ask at once: one makes the text and the others wait for it. It does not
  // change afterwards, so the returned view lasts as long as this object.
  std::call_once(state_made_, [this] {
    // Compact JSON escapes every line break, so each text fits on one data line.
    state_event_ = std::string(kStatePrefix) + snapshot_json(snapshot_) + std::string(kEventEnd);
  });
  return state_event_;
}

std::string_view PublishedSnapshot::json() const {
  // Cut out of the framed event, so both forms share one text and asking for either makes it.
  std::string_view text = state_event();
  text.remove_prefix(kStatePrefix.size());
  text.remove_suffix(kEventEnd.size());
  return text;
}

void SnapshotFeed::publish(Snapshot snapshot) {
  const SnapshotPtr previous = latest();
  // Built outside the lock, so readers are not kept waiting; `previous` keeps the older snapshot
  // alive during the comparison.
  auto published = std::make_shared<const PublishedSnapshot>(std::move(snapshot), previous.get());
  std::lock_guard lock(mutex_);
  latest_ = std::move(published);
  if (holds_ > 0) {
    untold_ = true;
  } else if (listener_) {
    listener_();
  }
}

SnapshotPtr SnapshotFeed::latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

void SnapshotFeed::set_listener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

SnapshotFeed::Hold::Hold(SnapshotFeed& feed) : feed_(feed) {
  std::lock_guard lock(feed_.mutex_);
  ++feed_.holds_;
}

SnapshotFeed::Hold::~Hold() {
  std::lock_guard lock(feed_.mutex_);
  if (--feed_.holds_ > 0 || !feed_.untold_) return;
  feed_.untold_ = false;
  if (feed_.listener_) feed_.listener_();
}

}  // namespace tvremote
