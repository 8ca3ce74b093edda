#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/widgets.hpp"

namespace tvremote {

class Engine;

enum class ObjectKind { Object, Panel, Button, Label, Slider };

// Ids are never reused within a run, so work addressed to a destroyed object can be skipped.
using ObjectId = std::uint64_t;
inline constexpr ObjectId kNoObject = 0;

// A node of the scene tree. Objects are created by scene builders (or by components at run
// time) and destroyed with their scene, unless kept across scenes. Main thread only.
class SceneObject {
 public:
  virtual ~SceneObject() = default;

  virtual ObjectId id() const = 0;
  virtual const std::string& name() const = 0;
  virtual ObjectKind kind() const = 0;
  virtual SceneObject* parent() const = 0;
  virtual std::vector<SceneObject*> children() const = 0;
  virtual Engine& engine() const = 0;

  // The object's own flag.
  virtual bool shown() const = 0;
  virtual void set_shown(bool shown) = 0;
  // Shown in the scene: its own flag and every parent's.
  virtual bool visible() const = 0;

  // Moves the object, with its children, out of the scene so that later scene loads leave it
  // untouched; it lives until the run ends.
  virtual void keep_across_scenes() = 0;
  virtual bool kept_across_scenes() const = 0;

  // Ends the object with its children at the end of this frame: their routines, timed calls
  // and owned posted tasks are dropped, then they are destroyed. Until then they run as usual.
  virtual void destroy() = 0;

  // A Button kind gets a Button facet, a Label a TextLabel, a Slider a Slider (0 to 1, at 0).
  virtual SceneObject& add_child(std::string name, ObjectKind kind = ObjectKind::Object) = 0;

  template <class T, class... Args>
  T& add_component(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& added = *component;
    attach_component(std::move(component));
    return added;
  }
  virtual Component& attach_component(std::unique_ptr<Component> component) = 0;
  virtual std::vector<Component*> components() const = 0;

  // Facets; null when the object has none.
  virtual Button* button() = 0;
  virtual TextLabel* label() = 0;
  virtual Slider* slider() = 0;
  virtual OutlineHighlight* highlight() = 0;
  // Gives any object a button behaviour of its own (a clickable panel); returns the existing
  // one when it has one.
  virtual Button& add_button_behaviour() = 0;
  virtual OutlineHighlight& add_highlight() = 0;

  // A panel that the layout puts beside `object` rather than over it: while the panel is
  // shown, a tap on `object` (or on what it holds) still reaches it.
  virtual void leave_uncovered(const SceneObject& object) = 0;
};

}  // namespace tvremote
