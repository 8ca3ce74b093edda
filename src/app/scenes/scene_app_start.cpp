/*
 * Builds the start screen: the controller is added first, then its pointer fields are filled with
 * the labels and buttons as they are made.
 */
#include "app/scenes/scene_builders.hpp"
#include "app/scenes/scene_widgets.hpp"
#include "screens/app_start_my.hpp"

namespace tvremote {

void build_app_start_scene(SceneObject& root) {
  AppStartMy& screen = root.add_component<AppStartMy>();

  add_label(root, "title", "Your remote");
  screen.remoteNumber = &add_label(root, "remoteNumber", "");
  SceneObject& actions = add_group(root, "actions");
  screen.startAppBtn = &add_button(actions, "startAppBtn", "Start");
  screen.changeRemoteBtn = &add_button(actions, "changeRemoteBtn", "Change remote");

  // The helper returns pointers to the objects it made in the scene, so the local struct can go
  // once they are copied.
  const YesNoDialog exit = add_yes_no_dialog(root, "exitDialog", "exitQuestion", "Exit the app?");
  screen.exitDialog = exit.panel;
  screen.yesBtn = exit.yes;
  screen.noBtn = exit.no;
}

}  // namespace tvremote
