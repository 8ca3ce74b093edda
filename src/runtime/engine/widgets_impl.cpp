/*
 * Holds the state of an object's button, label, slider and highlight, and runs click listeners.
 * Setters compare with the stored value first and call the object's changed() after storing a
 * different one, so repeating a value reports no change. A click instead goes through the failure
 * log's guard, listener by listener.
 */
#include "runtime/engine/widgets_impl.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "runtime/engine/failure_log.hpp"
#include "runtime/engine/runtime_object.hpp"
#include "runtime/engine/scene_tree.hpp"

namespace tvremote {

void ButtonImpl::add_click_listener(std::function<void()> listener) {
  listeners_.push_back(std::move(listener));
}

SceneObject& ButtonImpl::object() {
  return object_;
}

ClickResult ButtonImpl::click(std::string* failure) {
  if (!object_.visible()) return ClickResult::NotVisible;
  // A copy: a listener may add listeners or load a scene while the click runs.
  const std::vector<std::function<void()>> listeners = listeners_;
  bool failed = false;
  for (const auto& listener : listeners) {
    const bool ran = object_.tree().failures().guard("a click listener", object_.name(), [&] {
      // Catches just to copy the message, then throws again so that the guard still sees the
      // failure. `failed` is updated after the guard returns, so later failures leave the first
      // message in place.
      try {
        listener();
      } catch (const std::exception& error) {
        if (!failed && failure != nullptr) *failure = error.what();
        throw;
      }
    });
    failed = failed || !ran;
  }
  return failed ? ClickResult::Failed : ClickResult::Clicked;
}

void LabelImpl::set_text(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  object_.changed();
}

SceneObject& LabelImpl::object() {
  return object_;
}

void SliderImpl::set_value(float value) {
  // Checked first because clamp would let NaN through, and NaN equals nothing, so each later call
  // would count as a change. Infinities are fine: they clamp to a bound.
  if (std::isnan(value)) {
    throw std::invalid_argument("Slider::set_value on '" + object_.name() + "': NaN is no value");
  }
  change_value(std::clamp(value, min_, max_));
}

void SliderImpl::set_range(float min, float max) {
  if (!std::isfinite(min) || !std::isfinite(max) || min > max) {
    throw std::invalid_argument("Slider::set_range on '" + object_.name() +
                                "': needs finite bounds with min <= max; got " +
                                std::to_string(min) + " to " + std::to_string(max));
  }
  const bool range_changed = min != min_ || max != max_;
  min_ = min;
  max_ = max;
  // Pulls the value into the new range with one report at most: from 0 to 1 with value 0, a range
  // of 2 to 5 makes the value 2, while 0 to 10 keeps it and reports just the range.
  const float kept = std::clamp(value_, min_, max_);
  if (kept != value_) {
    change_value(kept);
  } else if (range_changed) {
    object_.changed();
  }
}

SceneObject& SliderImpl::object() {
  return object_;
}

void SliderImpl::change_value(float value) {
  if (value == value_) return;
  value_ = value;
  object_.changed();
}

void HighlightImpl::set_enabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  object_.changed();
}

}  // namespace tvremote
