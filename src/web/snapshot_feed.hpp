#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "web/snapshot.hpp"

namespace tvremote {

// A snapshot as the server sends it: its JSON text is made once, when first asked for (a page
// that is up to date gets only the change, so most versions are never sent whole), and every
// answer and every event stream sends that same text; what changed since the snapshot published
// before it, for the pages that have that one, is made when it is published. Shared by whoever
// sends it; any thread.
class PublishedSnapshot {
 public:
  // `previous`, when there is one, is the snapshot published before.
  explicit PublishedSnapshot(Snapshot snapshot, const PublishedSnapshot* previous = nullptr);

  std::uint64_t version() const { return snapshot_.version; }
  std::uint64_t vibrations() const { return snapshot_.vibrations; }
  // "event: vibration\ndata: {"count":N}\n\n" with the snapshot's count, framed once for every
  // stream that buzzes.
  std::string_view vibration_event() const { return vibration_event_; }
  bool quit() const { return snapshot_.quit; }
  // The latest signals that went to the emitter; may be null.
  const SignalLog& signals() const { return snapshot_.signals; }
  std::uint64_t last_signal() const;
  // The snapshot's JSON, one line.
  std::string_view json() const;
  // "event: state\ndata: JSON\n\n": the Server-Sent Event that carries it.
  std::string_view state_event() const;
  // "event: change\ndata: JSON\n\n" (see change_json) for a page that has version since();
  // empty when the change is best told by the whole snapshot.
  std::string_view change_event() const { return change_event_; }
  std::uint64_t since() const { return since_; }
  // The vibration events and the events of the signals a page has not had when it last had
  // `vibrations` vibrations and the signal `last_signal`: at most kMaxVibrationEventsAtOnce
  // buzzes, and every newer signal still in the log.
  std::string news_since(std::uint64_t vibrations, std::uint64_t last_signal) const;
  // The same, made once for every page that had the snapshot published before this one.
  std::string_view news() const { return news_; }
  std::uint64_t news_vibrations() const { return news_vibrations_; }
  std::uint64_t news_last_signal() const { return news_last_signal_; }

  // More than this many vibrations between two looks are not worth buzzing for one by one.
  static constexpr std::uint64_t kMaxVibrationEventsAtOnce = 5;

 private:
  Snapshot snapshot_;
  mutable std::once_flag state_made_;
  mutable std::string state_event_;
  std::string vibration_event_;
  std::string change_event_;
  std::uint64_t since_ = 0;
  std::string news_;
  std::uint64_t news_vibrations_ = 0;
  std::uint64_t news_last_signal_ = 0;
};

using SnapshotPtr = std::shared_ptr<const PublishedSnapshot>;

// The latest published snapshot, and who hears of a new one. Any thread.
class SnapshotFeed {
 public:
  // Makes the texts and replaces the latest snapshot; then tells the listener, unless the feed is
  // held. One publisher at a time.
  void publish(Snapshot snapshot);
  // Null before the first publication.
  SnapshotPtr latest() const;

  // Called after each publication, on the publishing thread and under the feed's lock, so that
  // once set_listener({}) has returned it is never called again: it must be quick and must not
  // call the feed. One listener at a time.
  void set_listener(std::function<void()> listener);

  // While one lives, publications replace the latest snapshot at once but the listener hears of
  // them when the last hold ends: an action's answer goes out before the news of what it did
  // reaches every other page.
  class Hold {
   public:
    explicit Hold(SnapshotFeed& feed);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    SnapshotFeed& feed_;
  };

 private:
  mutable std::mutex mutex_;
  SnapshotPtr latest_;
  std::function<void()> listener_;
  int holds_ = 0;
  bool untold_ = false;  // a publication the listener has not heard of
};

}  // namespace tvremote
