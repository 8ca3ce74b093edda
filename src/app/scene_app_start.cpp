/*
 * Builds the start screen: a title, a remote number, two action buttons and an exit dialog with
 * its own buttons. The screen component is added first, then given pointers to the widgets it
 * works with.
 */
#include "app/scene_builders.hpp"
#include "app/scene_widgets.hpp"
#include "screens/app_start_my.hpp"

namespace tvremote {

void build_app_start_scene(SceneObject& root) {
  AppStartMy& screen = root.add_component<AppStartMy>();

  add_label(root, "title", "Your remote");
  // Starts empty; only the screen's pointer is set here.
  screen.remoteNumber = &add_label(root, "remoteNumber", "");
  SceneObject& actions = add_group(root, "actions");
  screen.startAppBtn = &add_button(actions, "startAppBtn", "Start");
  screen.changeRemoteBtn = &add_button(actions, "changeRemoteBtn", "Change remote");

  screen.exitDialog = &add_panel(root, "exitDialog");
  add_label(*screen.exitDialog, "exitQuestion", "Exit the app?");
  screen.yesBtn = &add_button(*screen.exitDialog, "yesBtn", "Yes");
  screen.noBtn = &add_button(*screen.exitDialog, "noBtn", "No");
}

}  // namespace tvremote
