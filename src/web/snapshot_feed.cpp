#include "web/snapshot_feed.hpp"

#include <utility>

namespace tvremote {
namespace {

constexpr std::string_view kStatePrefix = "event: state\ndata: ";
constexpr std::string_view kEventEnd = "\n\n";

}  // namespace

PublishedSnapshot::PublishedSnapshot(const Snapshot& snapshot)
    : version_(snapshot.version),
      vibrations_(snapshot.vibrations),
      quit_(snapshot.quit),
      signals_(snapshot.signals),
      // Compact JSON escapes every line break, so the text fits on one data line.
      state_event_(std::string(kStatePrefix) + snapshot_json(snapshot) + std::string(kEventEnd)) {}

std::uint64_t PublishedSnapshot::last_signal() const {
  return signals_ && !signals_->empty() ? signals_->back().seq : 0;
}

std::string_view PublishedSnapshot::json() const {
  std::string_view text = state_event_;
  text.remove_prefix(kStatePrefix.size());
  text.remove_suffix(kEventEnd.size());
  return text;
}

void SnapshotFeed::publish(const Snapshot& snapshot) {
  auto published = std::make_shared<const PublishedSnapshot>(snapshot);
  std::lock_guard lock(mutex_);
  latest_ = std::move(published);
  if (listener_) listener_();
}

SnapshotPtr SnapshotFeed::latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

void SnapshotFeed::set_listener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

}  // namespace tvremote
