#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/widgets.hpp"

namespace tvremote {

class RuntimeObject;

// Failed: the listeners ran, and at least one of them threw (it was logged).
// Covered: something lies over the object (see RuntimeEngine::tap_blocked_by).
enum class ClickResult { Clicked, Failed, NotVisible, NotClickable, Covered };

// The widget facets of a RuntimeObject. Every change that a snapshot would show bumps the
// engine's StateVersion; setting the current value again changes nothing. Main thread only.

class ButtonImpl final : public Button {
 public:
  explicit ButtonImpl(RuntimeObject& object) : object_(object) {}
  void add_click_listener(std::function<void()> listener) override;
  SceneObject& object() override;
  // Runs the listeners as they were when the click came (a listener added by one runs from
  // the next click on); does nothing when the object is not visible. A listener that throws
  // is logged and the others still run; the first one's message goes to `failure`.
  ClickResult click(std::string* failure = nullptr);

 private:
  RuntimeObject& object_;
  std::vector<std::function<void()>> listeners_;
};

class LabelImpl final : public TextLabel {
 public:
  explicit LabelImpl(RuntimeObject& object) : object_(object) {}
  const std::string& text() const override { return text_; }
  void set_text(std::string text) override;
  SceneObject& object() override;

 private:
  RuntimeObject& object_;
  std::string text_;
};

// A bad range (min above max, or not finite) or a NaN value throws std::invalid_argument and
// leaves the slider as it was.
class SliderImpl final : public Slider {
 public:
  explicit SliderImpl(RuntimeObject& object) : object_(object) {}
  float min() const override { return min_; }
  float max() const override { return max_; }
  float value() const override { return value_; }
  void set_value(float value) override;
  void set_range(float min, float max) override;
  SceneObject& object() override;

 private:
  void change_value(float value);

  RuntimeObject& object_;
  float min_ = 0;
  float max_ = 1;
  float value_ = 0;
};

class HighlightImpl final : public OutlineHighlight {
 public:
  explicit HighlightImpl(RuntimeObject& object) : object_(object) {}
  bool enabled() const override { return enabled_; }
  void set_enabled(bool enabled) override;

 private:
  RuntimeObject& object_;
  bool enabled_ = false;
};

}  // namespace tvremote
