/*
 * Builds the model choice screen: two model buttons in one group, a title and a label for the
 * remote number, with the ModelMy controller pointing at the buttons and that label.
 */
#include "app/scenes/scene_builders.hpp"
#include "app/scenes/scene_widgets.hpp"
#include "screens/model_my.hpp"

namespace tvremote {

void build_model_scene(SceneObject& root) {
  ModelMy& screen = root.add_component<ModelMy>();

  screen.remoteNumber = &add_label(root, "remoteNumber", "");
  add_label(root, "title", "Choose your TV model");
  SceneObject& models = add_group(root, "modelButtons");
  screen.modelButton1 = &add_button(models, "modelButton1", "Model 1");
  screen.modelButton2 = &add_button(models, "modelButton2", "Model 2");
}

}  // namespace tvremote
