#include "runtime/os/store_schema.hpp"

#include <sqlite3.h>

#include <memory>
#include <string>

namespace tvremote {
namespace {

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// A name as a message may show it: bytes that a terminal would act on become '?'.
std::string printable(sqlite3_stmt* statement, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
  std::string shown(text != nullptr ? text : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return shown;
}

}  // namespace

Expected<void> check_own_schema(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  int code = sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_schema", -1, &raw, nullptr);
  std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(raw);
  bool has_table = false;
  while (code == SQLITE_OK || code == SQLITE_ROW) {
    code = sqlite3_step(statement.get());
    if (code != SQLITE_ROW) break;
    const std::string type = printable(statement.get(), 0);
    const std::string name = printable(statement.get(), 1);
    if (type == "table" && name == "entries") {
      has_table = true;
      continue;
    }
    // A view over an endless query would make every read endless; a trigger could undo writes.
    return Error{std::string(type == "index" ? "holds an " : "holds a ") + type + " \"" + name +
                 "\", which the app's store does not have"};
  }
  if (code != SQLITE_DONE)
    return Error{std::string("cannot read its schema: ") + sqlite3_errmsg(db)};
  if (!has_table) return Error{"has no table \"entries\""};
  return {};
}

}  // namespace tvremote
