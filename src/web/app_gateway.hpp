#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/expected.hpp"
#include "web/snapshot.hpp"

namespace tvremote {

enum class ClickOutcome { Clicked, UnknownObject, NotVisible, NotClickable };

struct ClickReply {
  ClickOutcome outcome = ClickOutcome::Clicked;
  std::uint64_t version = 0;  // after the click was handled
};

enum class OverlayAction { Close, Click };
enum class OverlayOutcome { Done, UnknownOverlay, NotClosable };

struct OverlayReply {
  OverlayOutcome outcome = OverlayOutcome::Done;
  std::uint64_t version = 0;  // after the action was handled
};

struct LogLineView {
  std::uint64_t seq = 0;
  std::string level;  // "info" or "error"
  std::string text;
};

// The web server's only way to the running app. Every call may come from any server thread;
// whatever touches app state runs on the main thread, and the caller waits for it with a time
// limit. An Error means the app has ended, or the main thread did not take the call in time
// (the call is then dropped); nothing was changed then.
class AppGateway {
 public:
  virtual ~AppGateway() = default;

  virtual Expected<Snapshot> snapshot() = 0;
  virtual Expected<ClickReply> click(const std::string& object_name) = 0;
  // Each returns the version once the main loop has handled the key or the pause.
  virtual Expected<std::uint64_t> press_back() = 0;
  virtual Expected<std::uint64_t> set_paused(bool paused) = 0;
  // Closes or clicks an overlay of the snapshot by its id; the answer comes once its owner has
  // handled it.
  virtual Expected<OverlayReply> act_on_overlay(const std::string& id, OverlayAction action) = 0;

  virtual std::uint64_t version() const = 0;
  // Blocks until the version differs from `since` or `timeout` passes; returns the version.
  virtual std::uint64_t wait_for_change(std::uint64_t since, std::chrono::milliseconds timeout) = 0;

  // Log lines with a sequence number above `since`, oldest first.
  virtual std::vector<LogLineView> log_since(std::uint64_t since) = 0;
};

}  // namespace tvremote
