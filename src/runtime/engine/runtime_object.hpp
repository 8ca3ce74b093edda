#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/scene_object.hpp"
#include "runtime/engine/widgets_impl.hpp"

namespace tvremote {

class SceneTree;

struct ComponentSlot {
  std::unique_ptr<Component> component;
  bool started = false;
};

// A scene object of the RuntimeEngine. It owns its children and its components; destroying it
// destroys its children first (the last added first), then its components (the last added
// first). Main thread only.
//
// Names are unique within the scene: add_child under an object of the scene throws
// std::invalid_argument when the scene already has an object of that name. Kept objects are
// not checked (a scene that is loaded again may keep a second object of the same name).
class RuntimeObject final : public SceneObject {
 public:
  RuntimeObject(SceneTree& tree, std::string name, ObjectKind kind, RuntimeObject* parent);
  ~RuntimeObject() override;
  RuntimeObject(const RuntimeObject&) = delete;
  RuntimeObject& operator=(const RuntimeObject&) = delete;

  ObjectId id() const override { return id_; }
  const std::string& name() const override { return name_; }
  ObjectKind kind() const override { return kind_; }
  SceneObject* parent() const override { return parent_; }
  std::vector<SceneObject*> children() const override;
  Engine& engine() const override;

  bool shown() const override { return shown_; }
  void set_shown(bool shown) override;
  bool visible() const override;

  // The scene root cannot be kept: std::logic_error. Keeping an object that is already kept
  // (or lies under a kept one) changes nothing.
  void keep_across_scenes() override;
  bool kept_across_scenes() const override;
  void destroy() override;

  SceneObject& add_child(std::string name, ObjectKind kind = ObjectKind::Object) override;
  Component& attach_component(std::unique_ptr<Component> component) override;
  std::vector<Component*> components() const override;

  Button* button() override { return button_.get(); }
  TextLabel* label() override { return label_.get(); }
  Slider* slider() override { return slider_.get(); }
  OutlineHighlight* highlight() override { return highlight_.get(); }
  Button& add_button_behaviour() override;
  OutlineHighlight& add_highlight() override;
  void leave_uncovered(const SceneObject& object) override;

  // Engine side.
  SceneTree& tree() const { return tree_; }
  ButtonImpl* button_impl() { return button_.get(); }
  std::vector<ComponentSlot>& slots() { return slots_; }
  const std::vector<std::unique_ptr<RuntimeObject>>& child_objects() const { return children_; }
  std::unique_ptr<RuntimeObject> release_child(RuntimeObject& child);
  void collect_subtree_ids(std::unordered_set<ObjectId>& ids) const;
  // The object at the top of this one's tree: the scene root or a kept object.
  const RuntimeObject& top() const;
  void changed();
  // Whether this panel leaves `object`, or an object that holds it, uncovered.
  bool leaves_uncovered(const SceneObject& object) const;

 private:
  SceneTree& tree_;
  ObjectId id_;
  std::string name_;
  ObjectKind kind_;
  RuntimeObject* parent_;
  bool shown_ = true;
  std::vector<std::unique_ptr<RuntimeObject>> children_;
  std::vector<ComponentSlot> slots_;
  std::unique_ptr<ButtonImpl> button_;
  std::unique_ptr<LabelImpl> label_;
  std::unique_ptr<SliderImpl> slider_;
  std::unique_ptr<HighlightImpl> highlight_;
  std::vector<ObjectId> uncovered_;
};

}  // namespace tvremote
