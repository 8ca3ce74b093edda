/*
 * Reads a store file through a read-only SQLite connection and returns its rows in key order. The
 * path has to pass a chain of checks before a row is read: it must be a regular file, open, carry
 * the application id and hold the app's schema alone. Then the time limit is armed and the listing
 * runs. Errors are worded by `failure`, and the connection and its statements are released by
 * their owners on every way out.
 */
#include "runtime/os/store_listing.hpp"

#include <sqlite3.h>

#include <chrono>
#include <limits>
#include <memory>
#include <system_error>

#include "runtime/os/store_schema.hpp"

namespace tvremote {
namespace {

// The sorting is left to SQLite, so rows are appended as they arrive.
constexpr const char* kListAll = "SELECT key, value FROM entries ORDER BY key";
constexpr int kBusyTimeoutMs = 3000;
// The app's store lists in milliseconds; a file that takes longer is not one the app made.
constexpr std::chrono::seconds kReadTimeLimit{10};
// How many SQLite steps go between two looks at the clock.
constexpr int kStepsBetweenChecks = 10000;

using Deadline = std::chrono::steady_clock::time_point;

// Nonzero interrupts the statement that runs.
int past_deadline(void* deadline) {
  return std::chrono::steady_clock::now() > *static_cast<const Deadline*>(deadline) ? 1 : 0;
}

// sqlite3_close_v2 puts the real close off while a statement is still open, so a late finalize
// does no harm.
struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

Error failure(const std::string& file, std::string_view problem) {
  return Error{"store " + file + ": " + std::string(problem)};
}

Expected<Statement> prepare(sqlite3* db, const std::string& file, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  const int code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Statement statement(raw);
  if (code != SQLITE_OK) return failure(file, std::string("cannot be read: ") + sqlite3_errmsg(db));
  return statement;
}

// sqlite3_open_v2 does not read the file's content yet, so a file that is no database shows here,
// as an error and not as false. A database that never set an application id answers 0, which is
// not ours.
Expected<bool> is_ours(sqlite3* db, const std::string& file) {
  TRY_VALUE(id, prepare(db, file, "PRAGMA application_id"));
  if (sqlite3_step(id.get()) != SQLITE_ROW)
    return failure(file, std::string("cannot be read: ") + sqlite3_errmsg(db));
  return sqlite3_column_int(id.get(), 0) == kStoreApplicationId;
}

}  // namespace

Expected<std::vector<StoredEntry>> list_store(const std::filesystem::path& path) {
  const std::string file = path.string();
  std::error_code status;
  if (!std::filesystem::is_regular_file(path, status)) {
    return failure(file, status ? status.message()
                                : "does not exist (the app has not stored anything here yet)");
  }
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // A failed open can still hand back a connection, which has to be closed too. It is null when
  // none could be allocated, and then the message comes from the code alone.
  std::unique_ptr<sqlite3, CloseConnection> db(raw);
  if (opened != SQLITE_OK) {
    return failure(file, std::string("cannot be opened: ") +
                             (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(opened)));
  }
  // Set before the first statement, so that the checks below also wait for a lock.
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

  TRY_VALUE(ours, is_ours(db.get(), file));
  if (!ours) return failure(file, "is not a tvremote store");
  if (const Expected<void> schema = check_own_schema(db.get()); !schema) {
    return failure(file, schema.error() + "; it was not read");
  }
  // However the file was made, the listing ends; the busy wait is bounded on its own.
  Deadline deadline = std::chrono::steady_clock::now() + kReadTimeLimit;
  // SQLite keeps the pointer, not a copy, so `deadline` must outlive the listing; `rows` is
  // declared after it and is therefore finalized before it goes.
  sqlite3_progress_handler(db.get(), kStepsBetweenChecks, past_deadline, &deadline);

  TRY_VALUE(rows, prepare(db.get(), file, kListAll));
  std::vector<StoredEntry> entries;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
    sqlite3_stmt* row = rows.get();
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    // The text is fetched before its length because fetching may convert the value, and the length
    // is that of the converted text. Passing the length keeps a key with a zero byte whole.
    StoredEntry entry{std::string(key != nullptr ? key : "",
                                  static_cast<std::size_t>(sqlite3_column_bytes(row, 0))),
                      std::int32_t{0}};
    if (sqlite3_column_type(row, 1) == SQLITE_INTEGER) {
      // Read as 64 bits, because sqlite3_column_int would cut a wider value to its low 32 bits
      // before the range check. 2147483647 stays an integer; 2147483648 falls through and is
      // listed as the text "2147483648".
      const sqlite3_int64 value = sqlite3_column_int64(row, 1);
      // Only the app writes the file; a wider integer is someone else's edit and is shown as
      // its text.
      if (value >= std::numeric_limits<std::int32_t>::min() &&
          value <= std::numeric_limits<std::int32_t>::max()) {
        entry.value = static_cast<std::int32_t>(value);
        entries.push_back(std::move(entry));
        continue;
      }
    }
    // Values that are not integers come here as well: a real 1.5 becomes "1.5", and a NULL gives a
    // null pointer with length 0, so an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    entry.value = std::string(text != nullptr ? text : "",
                              static_cast<std::size_t>(sqlite3_column_bytes(row, 1)));
    entries.push_back(std::move(entry));
  }
  // This is the code a step returns once `past_deadline` has answered nonzero.
  if (step == SQLITE_INTERRUPT) {
    return failure(file, "reading it took longer than " + std::to_string(kReadTimeLimit.count()) +
                             " s, far longer than a store of the app's takes; it was given up");
  }
  // The loop also ends on an error, and the rows gathered so far are then dropped, so a partial
  // list is not taken for the whole store.
  if (step != SQLITE_DONE)
    return failure(file, std::string("cannot be read: ") + sqlite3_errmsg(db.get()));
  return entries;
}

}  // namespace tvremote
