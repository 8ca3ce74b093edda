/*
 * Turns the stored confirmation flag into a scene name; a flag never written reads 0 and gives the
 * testing scene.
 */
#include "screens/scene_flow.hpp"

#include "screens/scene_names.hpp"
#include "screens/stored_keys.hpp"

namespace tvremote {

std::string_view scene_for_remote_choice(KeyValueStore& store) {
  return kIsRemoteSelected.read(store) != 0 ? kAppStartScene : kTestScene;
}

}  // namespace tvremote
