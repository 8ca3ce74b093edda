/*
 * Owns the current scene's root and the kept trees, and indexes their living objects by id and by
 * name through plain pointers that own nothing. A component attached during a build waits in
 * to_create_ until end_build(); create() then queues it in unstarted_ and runs its creation step,
 * and take_unstarted() hands it on to be started. Methods that remove objects return ownership, so
 * the caller decides when they die; until then they stay in the indexes.
 */
#include "runtime/engine/scene_tree.hpp"

#include <algorithm>
#include <utility>

namespace tvremote {
namespace {

// Depth first, an object before its children, so among objects of the same name the first in tree
// order wins.
RuntimeObject* find_named(RuntimeObject& object, std::string_view name) {
  if (object.name() == name) return &object;
  for (const auto& child : object.child_objects()) {
    if (RuntimeObject* found = find_named(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

// The root's constructor gets *this, so it may use just the members declared before root_: the
// indexes, layout_ and next_id_.
SceneTree::SceneTree(Engine& engine, StateVersion& version, FailureLog& failures)
    : engine_(engine),
      version_(version),
      failures_(failures),
      root_(std::make_unique<RuntimeObject>(*this, "", ObjectKind::Object, nullptr)) {}

// pop_back ends the kept objects last kept first, an order that clearing the vector would not
// promise.
SceneTree::~SceneTree() {
  // Objects unregister themselves from live_ as they go, so they must go first.
  root_.reset();
  while (!kept_.empty()) kept_.pop_back();
}

// The new root is built while root_ still holds the old one, which passes to the caller with its
// subtree alive.
std::unique_ptr<RuntimeObject> SceneTree::replace_root(std::string scene_name) {
  ++layout_;
  return std::exchange(root_, std::make_unique<RuntimeObject>(*this, std::move(scene_name),
                                                              ObjectKind::Object, nullptr));
}

// Null for an object that has no parent and is not in kept_, such as the scene root.
std::unique_ptr<RuntimeObject> SceneTree::detach(RuntimeObject& object) {
  ++layout_;
  if (auto* parent = static_cast<RuntimeObject*>(object.parent())) {
    return parent->release_child(object);
  }
  auto found = std::find_if(kept_.begin(), kept_.end(),
                            [&](const auto& kept) { return kept.get() == &object; });
  if (found == kept_.end()) return nullptr;
  // Moved out first: erasing the entry while it still owned the object would delete it.
  std::unique_ptr<RuntimeObject> detached = std::move(*found);
  kept_.erase(found);
  return detached;
}

void SceneTree::keep(RuntimeObject& object) {
  auto* parent = static_cast<RuntimeObject*>(object.parent());
  if (parent == nullptr) return;
  ++layout_;
  kept_.push_back(parent->release_child(object));
  version_.bump();
}

std::vector<std::unique_ptr<RuntimeObject>> SceneTree::take_kept() {
  return std::move(kept_);
}

// Objects kept during the build sit at the end of kept_. With 2 before the build and 5 now,
// entries 2 to 4 are returned. This counts on none being taken out of kept_ since begin_build().
std::vector<std::unique_ptr<RuntimeObject>> SceneTree::abandon_build() {
  building_ = false;
  to_create_.clear();
  const auto first_kept = kept_.begin() + static_cast<std::ptrdiff_t>(kept_before_build_);
  std::vector<std::unique_ptr<RuntimeObject>> kept_by_build(std::make_move_iterator(first_kept),
                                                            std::make_move_iterator(kept_.end()));
  kept_.erase(first_kept, kept_.end());
  return kept_by_build;
}

void SceneTree::end_build() {
  // Cleared before the loop, and the list moved to a local, so that a component attached by a
  // creation step is created at once and does not grow the list being walked.
  building_ = false;
  const auto to_create = std::move(to_create_);
  to_create_.clear();
  for (const auto& [object, slot] : to_create) create(*object, slot);
}

void SceneTree::component_attached(RuntimeObject& object, std::size_t slot) {
  ++layout_;
  if (building_) {
    to_create_.emplace_back(&object, slot);
  } else {
    create(object, slot);
  }
}

std::vector<std::pair<ObjectId, std::size_t>> SceneTree::take_unstarted() {
  auto taken = std::move(unstarted_);
  unstarted_.clear();
  return taken;
}

// Ids count up from 1 and are not reused, so an old id finds null, not a newer object.
ObjectId SceneTree::register_object(RuntimeObject& object) {
  const ObjectId id = next_id_++;
  live_.emplace(id, &object);
  ++layout_;
  return id;
}

void SceneTree::index_name(RuntimeObject& object) {
  named_.emplace(object.name(), &object);
}

// Must run while the object's name is still alive: the name is read here, and the key in named_
// views it. A second call for the same id does nothing.
void SceneTree::unregister_object(ObjectId id) {
  const auto found = live_.find(id);
  if (found == live_.end()) return;
  const auto [first, last] = named_.equal_range(found->second->name());
  for (auto named = first; named != last; ++named) {
    if (named->second == found->second) {
      named_.erase(named);
      break;
    }
  }
  live_.erase(found);
  ++layout_;
}

RuntimeObject* SceneTree::find(ObjectId id) const {
  auto found = live_.find(id);
  return found == live_.end() ? nullptr : found->second;
}

// The index also holds kept objects and those of a replaced root not yet deleted; the check of
// top() passes over them.
RuntimeObject* SceneTree::find_in_scene(std::string_view name) const {
  // Names are unique within the scene: at most one of that name has the root on top.
  const auto [first, last] = named_.equal_range(name);
  for (auto named = first; named != last; ++named) {
    if (&named->second->top() == root_.get()) return named->second;
  }
  return nullptr;
}

RuntimeObject* SceneTree::find_kept(std::string_view name) const {
  for (const auto& kept : kept_) {
    if (RuntimeObject* found = find_named(*kept, name)) return found;
  }
  return nullptr;
}

std::vector<ObjectId> SceneTree::take_destroyed() {
  auto taken = std::move(destroyed_);
  destroyed_.clear();
  return taken;
}

void SceneTree::create(RuntimeObject& object, std::size_t slot) {
  // Queued for its start step before on_create runs, so starts follow creation order even
  // when one creation step adds components.
  unstarted_.emplace_back(object.id(), slot);
  // A plain pointer to the component: on_create may attach more and make the slots vector move its
  // entries, but the component itself stays put.
  Component* component = object.slots()[slot].component.get();
  failures_.guard("on_create", object.name(), [&] { component->on_create(); });
}

}  // namespace tvremote
