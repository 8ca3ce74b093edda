/*
 * Builds the nodes of the scene tree: an object owns its children, its components and the widget
 * facets its kind calls for, and points back to its parent without owning it. Changes go two ways:
 * state_version bumps tell others that a snapshot is out of date, while layout changes make the
 * engine rebuild its cached component list and tap reach. Whether an object belongs to the scene
 * or is kept is not stored, but read from the top of its parent chain.
 */
#include "runtime/engine/runtime_object.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "runtime/engine/scene_tree.hpp"

namespace tvremote {

// The tree is handed this object while it is still being built, to give it an id; the name is
// indexed in the body, once name_ is set.
RuntimeObject::RuntimeObject(SceneTree& tree, std::string name, ObjectKind kind,
                             RuntimeObject* parent)
    : tree_(tree),
      id_(tree.register_object(*this)),
      name_(std::move(name)),
      kind_(kind),
      parent_(parent) {
  tree_.index_name(*this);
  switch (kind) {
    case ObjectKind::Button:
      button_ = std::make_unique<ButtonImpl>(*this);
      break;
    case ObjectKind::Label:
      label_ = std::make_unique<LabelImpl>(*this);
      break;
    case ObjectKind::Slider:
      slider_ = std::make_unique<SliderImpl>(*this);
      break;
    case ObjectKind::Object:
    case ObjectKind::Panel:
      break;
  }
}

// Children and components are popped from the back, so the last added goes first; a vector's own
// destructor promises no such order.
RuntimeObject::~RuntimeObject() {
  while (!children_.empty()) children_.pop_back();
  // Components go before the facets, so a destructor may still touch its object's widgets.
  while (!slots_.empty()) slots_.pop_back();
  // When the engine ends a subtree, end_objects has already unregistered this id, so the call can
  // be the second for it.
  tree_.unregister_object(id_);
}

std::vector<SceneObject*> RuntimeObject::children() const {
  std::vector<SceneObject*> result;
  result.reserve(children_.size());
  for (const auto& child : children_) result.push_back(child.get());
  return result;
}

Engine& RuntimeObject::engine() const {
  return tree_.engine();
}

void RuntimeObject::set_shown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  tree_.layout_changed();
  changed();
}

// One hidden ancestor hides the whole subtree: a shown button in a hidden panel is not visible,
// though its own shown_ stays true.
bool RuntimeObject::visible() const {
  return shown_ && (parent_ == nullptr || parent_->visible());
}

void RuntimeObject::keep_across_scenes() {
  if (this == &tree_.root()) {
    throw std::logic_error("keep_across_scenes: '" + name_ +
                           "' is the scene root, which ends with its scene; put what must be "
                           "kept on a child object and keep that");
  }
  if (kept_across_scenes()) return;
  tree_.keep(*this);
}

bool RuntimeObject::kept_across_scenes() const {
  return &top() != &tree_.root();
}

// Only marks the object; the engine deletes it at the end of the frame, so pointers held by steps
// still running stay valid.
void RuntimeObject::destroy() {
  if (this == &tree_.root()) {
    throw std::logic_error("destroy: '" + name_ +
                           "' is the scene root; load another scene to end this one");
  }
  tree_.mark_destroyed(id_);
}

SceneObject& RuntimeObject::add_child(std::string name, ObjectKind kind) {
  // Objects under a kept one skip this check, so their names may repeat.
  if (!kept_across_scenes() && tree_.find_in_scene(name) != nullptr) {
    throw std::invalid_argument("add_child: scene '" + tree_.root().name() +
                                "' already has an object named '" + name +
                                "'; names must be unique within a scene");
  }
  children_.push_back(std::make_unique<RuntimeObject>(tree_, std::move(name), kind, this));
  RuntimeObject& child = *children_.back();
  changed();
  return child;
}

Component& RuntimeObject::attach_component(std::unique_ptr<Component> component) {
  if (component == nullptr) {
    throw std::invalid_argument("attach_component on '" + name_ + "': the component is null");
  }
  Component& attached = *component;
  attached.attach_to(*this);
  slots_.push_back(ComponentSlot{std::move(component)});
  // Passes the slot's index, as a later push_back may move the slots in memory.
  tree_.component_attached(*this, slots_.size() - 1);
  return attached;
}

std::vector<Component*> RuntimeObject::components() const {
  std::vector<Component*> result;
  result.reserve(slots_.size());
  for (const auto& slot : slots_) result.push_back(slot.component.get());
  return result;
}

Button& RuntimeObject::add_button_behaviour() {
  if (button_ == nullptr) {
    button_ = std::make_unique<ButtonImpl>(*this);
    tree_.layout_changed();
    changed();
  }
  return *button_;
}

OutlineHighlight& RuntimeObject::add_highlight() {
  if (highlight_ == nullptr) {
    highlight_ = std::make_unique<HighlightImpl>(*this);
    changed();
  }
  return *highlight_;
}

std::unique_ptr<RuntimeObject> RuntimeObject::release_child(RuntimeObject& child) {
  auto found = std::find_if(children_.begin(), children_.end(),
                            [&](const auto& candidate) { return candidate.get() == &child; });
  if (found == children_.end()) return nullptr;
  std::unique_ptr<RuntimeObject> released = std::move(*found);
  children_.erase(found);
  // Without a parent the released object is its own top, so its whole subtree no longer counts as
  // part of the scene.
  released->parent_ = nullptr;
  return released;
}

void RuntimeObject::collect_subtree_ids(std::unordered_set<ObjectId>& ids) const {
  ids.insert(id_);
  for (const auto& child : children_) child->collect_subtree_ids(ids);
}

const RuntimeObject& RuntimeObject::top() const {
  const RuntimeObject* object = this;
  while (object->parent_ != nullptr) object = object->parent_;
  return *object;
}

void RuntimeObject::leave_uncovered(const SceneObject& object) {
  uncovered_.push_back(object.id());
  tree_.layout_changed();
  changed();
}

bool RuntimeObject::leaves_uncovered(const SceneObject& object) const {
  // Walks up the parents, so an entry also holds for descendants: with id 7 listed, an object 12
  // whose parent is 7 matches on the second step.
  for (const SceneObject* holder = &object; holder != nullptr; holder = holder->parent()) {
    if (std::ranges::find(uncovered_, holder->id()) != uncovered_.end()) return true;
  }
  return false;
}

void RuntimeObject::changed() {
  tree_.version().bump();
}

}  // namespace tvremote
