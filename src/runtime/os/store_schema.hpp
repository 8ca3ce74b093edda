#pragma once

#include "platform/expected.hpp"

struct sqlite3;

namespace tvremote {

// Marks a database as the app's store in its header, so another program's SQLite file is never
// adopted.
inline constexpr int kStoreApplicationId = 0x54565231;  // "TVR1"

// Done when the open database holds the app's own schema alone; else why not: it holds
// something beside the one table `entries` (a view, a trigger, another table or index), or its
// schema cannot be read.
Expected<void> check_own_schema(sqlite3* db);

}  // namespace tvremote
