#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/engine/failure_log.hpp"
#include "runtime/engine/runtime_object.hpp"
#include "runtime/engine/state_version.hpp"

namespace tvremote {

// The objects of a run: the current scene (one root object named after the scene) and the
// objects kept across scenes, with an index of the living ones by id and by name. It decides when
// creation steps run: after the builder while a scene is being built, else at once. Ending objects
// (routines, timed calls, destruction) is the engine's job; the tree only hands them out.
// Main thread only.
class SceneTree {
 public:
  SceneTree(Engine& engine, StateVersion& version, FailureLog& failures);
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  Engine& engine() const { return engine_; }
  StateVersion& version() const { return version_; }
  FailureLog& failures() const { return failures_; }

  RuntimeObject& root() const { return *root_; }

  // Puts an empty root named `scene_name` in place of the current one, which is returned.
  std::unique_ptr<RuntimeObject> replace_root(std::string scene_name);
  // Takes the object out of its parent or out of the kept set.
  std::unique_ptr<RuntimeObject> detach(RuntimeObject& object);
  void keep(RuntimeObject& object);
  // Every kept object, for the end of the run.
  std::vector<std::unique_ptr<RuntimeObject>> take_kept();

  // While building, components attached get their creation step when end_build() runs, in the
  // order they were attached.
  void begin_build() {
    building_ = true;
    kept_before_build_ = kept_.size();
  }
  void end_build();
  // Ends a build that failed: nothing it attached is created. Returns the objects that it
  // kept across scenes, for the caller to end with the rest of the half-built scene.
  std::vector<std::unique_ptr<RuntimeObject>> abandon_build();
  void component_attached(RuntimeObject& object, std::size_t slot);
  // Components created and not yet started, in creation order, as (object id, slot).
  std::vector<std::pair<ObjectId, std::size_t>> take_unstarted();
  bool has_unstarted() const { return !unstarted_.empty(); }

  ObjectId register_object(RuntimeObject& object);
  // Once the object has its name: find_in_scene finds it from then on.
  void index_name(RuntimeObject& object);
  void unregister_object(ObjectId id);
  RuntimeObject* find(ObjectId id) const;
  // The living objects: those for_each visits.
  std::size_t size() const { return live_.size(); }

  // Objects of the scene (the root included), not kept ones.
  RuntimeObject* find_in_scene(std::string_view name) const;
  RuntimeObject* find_kept(std::string_view name) const;
  // Tree order: the scene root and its subtree, then each kept object with its subtree.
  template <class Visit>
  void for_each(Visit&& visit) const {
    visit_subtree(*root_, visit);
    for (const auto& kept : kept_) visit_subtree(*kept, visit);
  }
  // Moves whenever an object or a component comes or goes, an object moves (kept, taken out
  // of its parent, a new root), is shown or hidden, becomes a button, or a panel leaves an
  // object uncovered: what is made from the tree's shape (its components, what covers what, the
  // names and places of the objects) stays true until then. Never 0 once the tree is made.
  std::uint64_t layout() const { return layout_; }
  void layout_changed() { ++layout_; }

  // destroy(): the engine deletes these at the end of the frame.
  void mark_destroyed(ObjectId id) { destroyed_.push_back(id); }
  std::vector<ObjectId> take_destroyed();

 private:
  void create(RuntimeObject& object, std::size_t slot);
  template <class Visit>
  static void visit_subtree(RuntimeObject& object, Visit& visit) {
    visit(object);
    for (const auto& child : object.child_objects()) visit_subtree(*child, visit);
  }

  Engine& engine_;
  StateVersion& version_;
  FailureLog& failures_;
  std::unordered_map<ObjectId, RuntimeObject*> live_;
  // Keys view the objects' own names, which never change.
  std::unordered_multimap<std::string_view, RuntimeObject*> named_;
  std::uint64_t layout_ = 0;
  ObjectId next_id_ = 1;
  std::unique_ptr<RuntimeObject> root_;
  std::vector<std::unique_ptr<RuntimeObject>> kept_;
  bool building_ = false;
  std::size_t kept_before_build_ = 0;
  std::vector<std::pair<RuntimeObject*, std::size_t>> to_create_;
  std::vector<std::pair<ObjectId, std::size_t>> unstarted_;
  std::vector<ObjectId> destroyed_;
};

}  // namespace tvremote
