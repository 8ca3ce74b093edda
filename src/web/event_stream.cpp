#include "web/event_stream.hpp"

#include <algorithm>
#include <string>

namespace tvremote {
namespace {

// More than this many vibrations between two looks are not worth buzzing for one by one.
constexpr std::uint64_t kMaxVibrationEventsAtOnce = 5;

std::string event(std::string_view name, std::string_view data) {
  return "event: " + std::string(name) + "\ndata: " + std::string(data) + "\n\n";
}

}  // namespace

bool StreamRegistry::try_open() {
  std::lock_guard lock(mutex_);
  if (stopping_ || open_ >= max_streams_) return false;
  ++open_;
  return true;
}

void StreamRegistry::close(bool told_quit) {
  {
    std::lock_guard lock(mutex_);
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
  return changed_.wait_for(lock, timeout, [&] { return told_quit_ == open_; });
}

void StreamRegistry::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
}

bool StreamRegistry::stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

EventStream::EventStream(AppGateway& app, StreamRegistry& registry, EventStreamTiming timing)
    : app_(app), registry_(registry), timing_(timing) {}

EventStream::~EventStream() {
  registry_.close(told_quit_);
}

bool EventStream::step(const Write& write) {
  if (registry_.stopping()) return false;
  if (!started_) {
    started_ = true;
    // A page that lost the server retries after a second.
    if (!write("retry: 1000\n\n")) return false;
    return send_changes(write, app_.version(), /*first=*/true);
  }
  const std::uint64_t seen = app_.wait_for_change(version_, timing_.wait_slice);
  if (registry_.stopping()) return false;
  if (seen != version_) return send_changes(write, seen, /*first=*/false);
  if (std::chrono::steady_clock::now() - last_write_ < timing_.keep_alive) return true;
  last_write_ = std::chrono::steady_clock::now();
  return write(": keep-alive\n\n");
}

bool EventStream::send_changes(const Write& write, std::uint64_t seen, bool first) {
  last_write_ = std::chrono::steady_clock::now();
  const Expected<Snapshot> snapshot = app_.snapshot();
  // The next wait starts from what was seen, even when the snapshot is older (the app's last
  // one, once it has ended), so a stream never spins on a version it cannot catch up with.
  version_ = snapshot ? std::max(seen, snapshot->version) : seen;
  std::string text;
  if (snapshot) {
    // Vibrations from before the page connected are past.
    if (!first && snapshot->vibrations > vibrations_) {
      const std::uint64_t buzzes =
          std::min(snapshot->vibrations - vibrations_, kMaxVibrationEventsAtOnce);
      for (std::uint64_t i = 0; i < buzzes; ++i) {
        text += event("vibration", "{\"count\":" + std::to_string(snapshot->vibrations) + "}");
      }
    }
    vibrations_ = snapshot->vibrations;
  }
  text += event("state", "{\"version\":" + std::to_string(version_) + "}");
  const bool quit_now = snapshot && snapshot->quit && !told_quit_;
  if (quit_now) text += event("quit", "{}");
  if (!write(text)) return false;
  if (quit_now) {
    told_quit_ = true;
    registry_.mark_told_quit();
  }
  return true;
}

}  // namespace tvremote
