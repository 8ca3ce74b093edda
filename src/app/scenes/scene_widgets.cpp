/*
 * Creates named child objects of a given kind and returns the widget that a scene builder wires to
 * its controller. The helpers build on one another: a button adds a label for its caption, and a
 * dialog is a panel with a label and two buttons.
 */
#include "app/scenes/scene_widgets.hpp"

#include <stdexcept>
#include <utility>

namespace tvremote {

namespace {

// Turns the widget pointer of a new object into a reference. Null means the object's kind did not
// bring that widget, a programming error, hence logic_error.
template <class Facet>
Facet& require_facet(Facet* facet, const SceneObject& object) {
  if (facet == nullptr) {
    throw std::logic_error("scene object '" + object.name() + "' was made without its widget");
  }
  return *facet;
}

}  // namespace

SceneObject& add_group(SceneObject& parent, std::string name) {
  return parent.add_child(std::move(name), ObjectKind::Object);
}

SceneObject& add_panel(SceneObject& parent, std::string name) {
  return parent.add_child(std::move(name), ObjectKind::Panel);
}

TextLabel& add_label(SceneObject& parent, std::string name, std::string text) {
  SceneObject& object = parent.add_child(std::move(name), ObjectKind::Label);
  TextLabel& label = require_facet(object.label(), object);
  label.set_text(std::move(text));
  return label;
}

// The name is used twice, for the button and for its label, so it is taken by reference and not
// moved away.
Button& add_button(SceneObject& parent, const std::string& name, std::string caption) {
  SceneObject& object = parent.add_child(name, ObjectKind::Button);
  add_label(object, name + "Label", std::move(caption));
  return require_facet(object.button(), object);
}

YesNoDialog add_yes_no_dialog(SceneObject& parent, std::string name, std::string question_name,
                              std::string question) {
  SceneObject& panel = add_panel(parent, std::move(name));
  add_label(panel, std::move(question_name), std::move(question));
  return {&panel, &add_button(panel, "yesBtn", "Yes"), &add_button(panel, "noBtn", "No")};
}

}  // namespace tvremote
