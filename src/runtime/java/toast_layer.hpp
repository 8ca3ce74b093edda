#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tvremote {

// Android's two toast lengths and how long each stays on screen.
enum class ToastLength { Short, Long };
inline constexpr float kShortToastSeconds = 2.0f;
inline constexpr float kLongToastSeconds = 3.5f;

struct ShownToast {
  std::uint64_t id = 0;  // 1, 2, … in the order shown
  std::string text;
  float duration_seconds = 0;
  double shown_at = 0;  // the layer's clock, in seconds

  bool operator==(const ShownToast&) const = default;
};

// The toasts shown during the run, the most recent kKeptToasts of them, for the web page to
// show. Any thread: toasts are shown on the Android UI thread and read by the web server.
class ToastLayer {
 public:
  static constexpr std::size_t kKeptToasts = 32;

  // `clock` gives the time in seconds and must be callable from any thread; by default the
  // monotonic clock.
  explicit ToastLayer(std::function<double()> clock = {});

  // Called after every new toast, on the thread that showed it, outside the layer's lock.
  // Set it before the first toast.
  void set_on_change(std::function<void()> on_change);

  void show(std::string text, ToastLength length);
  // Oldest first.
  std::vector<ShownToast> recent() const;
  // Those whose duration has not yet run out by the clock.
  std::vector<ShownToast> showing() const;
  // The clock's time, to compare with a toast's shown_at.
  double now() const { return clock_(); }

 private:
  std::function<double()> clock_;
  std::function<void()> on_change_;
  mutable std::mutex mutex_;
  std::deque<ShownToast> toasts_;
  std::uint64_t next_id_ = 1;
};

}  // namespace tvremote
