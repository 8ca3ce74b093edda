#pragma once

namespace tvremote {

class Engine;
class SceneObject;

// A piece of behaviour attached to a scene object. The engine calls the steps on the main
// thread only:
//  - on_create: once, when the object's scene has been built (in creation order), or at once
//    for a component added to a live scene;
//  - on_start: once, before the component's first frame;
//  - on_frame: every frame while the object is visible in the scene;
//  - on_pause: when the app goes to the background (true) and comes back (false).
// An exception escaping a step is caught by the engine and logged; the run goes on.
// A component is destroyed with its object; its routines and timed calls end first.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual void on_create() {}
  virtual void on_start() {}
  virtual void on_frame() {}
  virtual void on_pause(bool /*paused*/) {}

  // True while the component must see every frame (an animation, a progress bar): the loop
  // then keeps running frames instead of sleeping until something happens.
  virtual bool needs_every_frame() const { return false; }

  // Valid from on_create on.
  SceneObject& object() const { return *object_; }
  Engine& engine() const;

  // Called by the engine when it attaches the component; not for app code.
  void attach_to(SceneObject& object) { object_ = &object; }

 private:
  SceneObject* object_ = nullptr;
};

}  // namespace tvremote
