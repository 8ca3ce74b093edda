#pragma once

#include <string_view>

#include "platform/key_value_store.hpp"

namespace tvremote {

// Where the loading screen and the testing screen's back key lead: the start screen once a
// remote has been confirmed, else the testing screen.
std::string_view scene_for_remote_choice(KeyValueStore& store);

}  // namespace tvremote
