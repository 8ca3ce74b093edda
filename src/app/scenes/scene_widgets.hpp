#pragma once

#include <string>

#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"

namespace tvremote {

// Small helpers that keep the scene builders readable. Every button carries its caption in a
// child label named "<button>Label", so a page can render it like a key of a real remote.

// A plain container that groups objects for layout.
SceneObject& add_group(SceneObject& parent, std::string name);
// A container that screens show and hide.
SceneObject& add_panel(SceneObject& parent, std::string name);
TextLabel& add_label(SceneObject& parent, std::string name, std::string text);
Button& add_button(SceneObject& parent, const std::string& name, std::string caption);

// A panel that asks `question` (a label named `question_name`), with buttons yesBtn and noBtn.
struct YesNoDialog {
  SceneObject* panel;
  Button* yes;
  Button* no;
};
YesNoDialog add_yes_no_dialog(SceneObject& parent, std::string name, std::string question_name,
                              std::string question);

}  // namespace tvremote
