#pragma once

#include "platform/java_bridge.hpp"
#include "runtime/java/java_bridge_registry.hpp"

namespace tvremote {

// Registers the engine's player class, com.ombra.player.OmbraPlayer, whose static field
// currentActivity holds `current_activity` (null: the app has no activity).
void register_ombra_player_class(RuntimeJavaBridge& bridge, JavaRef current_activity);

}  // namespace tvremote
