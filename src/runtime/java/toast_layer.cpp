/*
 * Keeps a bounded, time-stamped list of toasts. show appends under the lock and then calls the
 * change callback, while recent and showing return copies made under the same lock.
 */
#include "runtime/java/toast_layer.hpp"

#include <chrono>
#include <utility>

namespace tvremote {
namespace {

double monotonic_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ToastLayer::ToastLayer(std::function<double()> clock)
    : clock_(clock ? std::move(clock) : std::function<double()>(monotonic_seconds)) {}

void ToastLayer::set_on_change(std::function<void()> on_change) {
  on_change_ = std::move(on_change);
}

void ToastLayer::show(std::string text, ToastLength length) {
  const float duration = length == ToastLength::Long ? kLongToastSeconds : kShortToastSeconds;
  const double shown_at = clock_();
  {
    std::lock_guard lock(mutex_);
    // Drops the oldest when 32 are kept; ids keep counting, so after the 33rd toast the list runs
    // from id 2 to 33.
    if (toasts_.size() == kKeptToasts) toasts_.pop_front();
    toasts_.push_back(ShownToast{next_id_++, std::move(text), duration, shown_at});
  }
  if (on_change_) on_change_();
}

std::vector<ShownToast> ToastLayer::recent() const {
  std::lock_guard lock(mutex_);
  return {toasts_.begin(), toasts_.end()};
}

std::vector<ShownToast> ToastLayer::showing() const {
  const double now = clock_();
  std::vector<ShownToast> shown;
  std::lock_guard lock(mutex_);
  for (const ShownToast& toast : toasts_) {
    // A short toast shown at 10.0 is listed at 11.9 and gone at 12.0.
    if (now - toast.shown_at < toast.duration_seconds) shown.push_back(toast);
  }
  return shown;
}

}  // namespace tvremote
