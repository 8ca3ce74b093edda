#pragma once

#include "platform/stored_value.hpp"

namespace tvremote {

// The keys the screens keep in the persistent store.

// Set to 1 once the user confirms a remote on the testing screen; never cleared.
inline constexpr StoredInt kIsRemoteSelected{"isRemoteSelected", 0};
// The confirmed remote number, 1 to the testing screen's maximum; only ever shown.
inline constexpr StoredInt kRemoteNumberSelectedByUser{"remoteNumberSelectedByUser", 1};
// 1 or 2: which code of each command the main screen's keys send.
inline constexpr StoredInt kModelSelectByUser{"ModelSelectByUser", 1};

}  // namespace tvremote
