#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "web/snapshot.hpp"

namespace tvremote {

// A snapshot as the server sends it: its JSON text is made once, when it is published, and
// every answer and every event stream sends that same text. Immutable, shared by whoever sends it.
class PublishedSnapshot {
 public:
  explicit PublishedSnapshot(const Snapshot& snapshot);

  std::uint64_t version() const { return version_; }
  std::uint64_t vibrations() const { return vibrations_; }
  bool quit() const { return quit_; }
  // The latest signals that went to the emitter; may be null.
  const SignalLog& signals() const { return signals_; }
  std::uint64_t last_signal() const;
  // The snapshot's JSON, one line.
  std::string_view json() const;
  // "event: state\ndata: JSON\n\n": the Server-Sent Event that carries it.
  std::string_view state_event() const { return state_event_; }

 private:
  std::uint64_t version_;
  std::uint64_t vibrations_;
  bool quit_;
  SignalLog signals_;
  std::string state_event_;
};

using SnapshotPtr = std::shared_ptr<const PublishedSnapshot>;

// The latest published snapshot, and who hears of a new one. Any thread.
class SnapshotFeed {
 public:
  // Makes the text and replaces the latest snapshot; then tells the listener.
  void publish(const Snapshot& snapshot);
  // Null before the first publication.
  SnapshotPtr latest() const;

  // Called after each publication, on the publishing thread and under the feed's lock, so that
  // once set_listener({}) has returned it is never called again: it must be quick and must not
  // call the feed. One listener at a time.
  void set_listener(std::function<void()> listener);

 private:
  mutable std::mutex mutex_;
  SnapshotPtr latest_;
  std::function<void()> listener_;
};

}  // namespace tvremote
