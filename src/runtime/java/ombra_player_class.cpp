/*
 * Registers a class with a single static field whose reader captures the activity, so each read
 * returns the same reference, null included.
 */
#include "runtime/java/ombra_player_class.hpp"

#include <string>

#include "platform/java_names.hpp"

namespace tvremote {

void register_ombra_player_class(RuntimeJavaBridge& bridge, JavaRef current_activity) {
  StandInClass& player = bridge.register_class(std::string(kOmbraPlayerClass));
  player.add_static_field(std::string(kCurrentActivityField),
                          [activity = std::move(current_activity)] { return JavaValue(activity); });
}

}  // namespace tvremote
