/*
 * Builds the screen for finding a working remote number: a counter row with previous and next
 * buttons, a power test button and a yes/no question. The TestingMy controller gets the highest
 * number and pointers to these widgets.
 */
#include "app/scenes/scene_builders.hpp"
#include "app/scenes/scene_widgets.hpp"
#include "screens/testing_my.hpp"

namespace tvremote {

void build_test_scene(SceneObject& root, const SceneValues& values) {
  TestingMy& screen = root.add_component<TestingMy>();
  // validate_scene_values has already refused a value below 1 when the scene comes from
  // make_app_scenes.
  screen.max_counter = values.max_counter;

  add_label(root, "title", "Find your remote");
  add_label(root, "hint", "Point the IR emitter at the TV, then test each remote number.");
  SceneObject& counter_row = add_group(root, "counterRow");
  screen.previousBtn = &add_button(counter_row, "previousBtn", "◀");
  screen.remoteCountText = &add_label(counter_row, "remoteCountText", "");
  screen.nextBtn = &add_button(counter_row, "nextBtn", "▶");
  screen.testIrPowerBtn = &add_button(root, "testIrPowerBtn", "Test POWER");

  const YesNoDialog working = add_yes_no_dialog(root, "isRemoteWorkingPopUp",
                                                "isRemoteWorkingQuestion", "Does your TV respond?");
  screen.isRemoteWorkingPopUp = working.panel;
  screen.yesBtn = working.yes;
  screen.noBtn = working.no;
}

}  // namespace tvremote
