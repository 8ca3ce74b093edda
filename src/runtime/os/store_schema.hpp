#pragma once

#include <optional>
#include <string>

struct sqlite3;

namespace tvremote {

// Marks a database as the app's store in its header, so another program's SQLite file is never
// adopted.
inline constexpr int kStoreApplicationId = 0x54565231;  // "TVR1"

// Why the open database is not only the app's store: it holds something beside the one table
// `entries` (a view, a trigger, another table or index), or its schema cannot be read. None
// when it is the app's own schema.
std::optional<std::string> foreign_schema(sqlite3* db);

}  // namespace tvremote
