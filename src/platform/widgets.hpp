#pragma once

#include <functional>
#include <string>

namespace tvremote {

class SceneObject;

// Widget facets of a scene object. A facet lives as long as its object.

class Button {
 public:
  virtual ~Button() = default;
  // Listeners run in the order they were added. A click on a button whose object is not
  // visible does nothing. An exception from one listener is logged and the next one runs.
  virtual void add_click_listener(std::function<void()> listener) = 0;
  virtual SceneObject& object() = 0;
};

// Text may hold colour markup: <color=#RRGGBB>…</color>. It is kept exactly as set.
class TextLabel {
 public:
  virtual ~TextLabel() = default;
  virtual const std::string& text() const = 0;
  virtual void set_text(std::string text) = 0;
  virtual SceneObject& object() = 0;
};

// A progress bar; the value is always kept within [min, max].
class Slider {
 public:
  virtual ~Slider() = default;
  virtual float min() const = 0;
  virtual float max() const = 0;
  virtual float value() const = 0;
  virtual void set_value(float value) = 0;
  // Keeps the value within the new range.
  virtual void set_range(float min, float max) = 0;
  virtual SceneObject& object() = 0;
};

// An outline around a widget that can be switched on and off.
class OutlineHighlight {
 public:
  virtual ~OutlineHighlight() = default;
  virtual bool enabled() const = 0;
  virtual void set_enabled(bool enabled) = 0;
};

}  // namespace tvremote
