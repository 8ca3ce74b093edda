/*
 * Keeps integers and strings by key in one SQLite table, reached through two statements that are
 * prepared once and reused. Opening goes from the least to the most intrusive step: the raw header
 * is read without SQLite, then SQLite checks the contents, and only then are WAL mode, the table
 * and the mark put in place. Failures while opening come back as errors in Expected, while later
 * ones throw StoreError. A read gives the caller's default when the key is missing or holds
 * another type.
 */
#include "runtime/sqlite_store.hpp"

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace tvremote {
namespace {

// Marks a database as ours in its header, so another program's SQLite file is never adopted.
constexpr int kApplicationId = 0x54565231;  // "TVR1"

// The explicit length keeps the closing zero byte, which belongs to the header: the visible text
// is 15 characters, the magic 16 bytes.
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr std::size_t kSqliteHeaderSize = 100;

// The table and the mark go in together, so a half-made store still reads as fresh.
std::string create_schema_sql() {
  // BEGIN IMMEDIATE takes the write lock up front, so another process's lock shows before anything
  // is created. In a STRICT table an ANY column keeps a value in the type it was bound with, which
  // the type checks in the getters rely on.
  return "BEGIN IMMEDIATE;"
         "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT, "
         "WITHOUT ROWID;"
         "PRAGMA application_id = " +
         std::to_string(kApplicationId) + ";COMMIT;";
}

constexpr const char* kSelect = "SELECT value FROM entries WHERE key = ?1";
// A second write of a key replaces the value together with its type, so a key may hold an integer
// first and text later.
constexpr const char* kUpsert =
    "INSERT INTO entries(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Leaves a reused statement ready for its next run, whatever happened during this one.
class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;
  // Runs on the throwing paths too. Text is bound without a copy, and a reset alone keeps the
  // bindings, so they are cleared before the caller's view can go away.
  ~ResetOnExit() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

 private:
  sqlite3_stmt* statement_;
};

bool is_busy(int code) {
  // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
  // 0xff is 5, SQLITE_BUSY.
  return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

std::string describe_failure(const std::string& file, std::string_view action, int code,
                             sqlite3* db) {
  if (is_busy(code))
    return "store " + file + " is locked by another process; cannot " + std::string(action);
  // The text is that of the connection's latest failure, so this must run before another call on
  // db replaces it.
  return "store " + file + ": cannot " + std::string(action) + ": " + sqlite3_errmsg(db);
}

std::string untouched(const std::string& file, std::string_view problem) {
  return "store " + file + " " + std::string(problem) + "; it was left untouched";
}

// A zero-length file is a database that was created but never written; anything else must
// carry SQLite's header before SQLite is allowed near it.
std::optional<std::string> check_header(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return "cannot read store " + file.string() + ": " +
           std::error_code(errno, std::generic_category()).message();
  std::array<char, kSqliteHeaderSize> header{};
  in.read(header.data(), header.size());
  const auto got = static_cast<std::size_t>(in.gcount());
  if (got == 0) return std::nullopt;
  // A file of 40 bytes is refused for its length alone, before the magic is compared.
  if (got < header.size() || std::string_view(header.data(), kSqliteMagic.size()) != kSqliteMagic)
    return untouched(file.string(), "is not an SQLite database");
  return std::nullopt;
}

// The first column of the first row of `sql`, as text.
Expected<std::string> first_value(sqlite3* db, const std::string& file, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  int code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Statement statement(raw);
  if (code == SQLITE_OK) code = sqlite3_step(statement.get());
  // A query that ends without a row counts as a failure too, so sql must be one that yields a row.
  if (code != SQLITE_ROW) return Error{describe_failure(file, "read it", code, db)};
  // The text belongs to the statement, so it is copied before the statement is finalized on
  // return. An SQL NULL becomes an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
  return std::string(text != nullptr ? text : "");
}

enum class Contents { Fresh, Ours };

// Reads only: nothing here may change the file.
Expected<Contents> check_contents(sqlite3* db, const std::string& file) {
  Expected<std::string> check = first_value(db, file, "PRAGMA quick_check");
  if (!check) {
    // A lock held elsewhere says nothing about the state of the file, so it keeps its own message
    // instead of being reported as damage.
    const int code = sqlite3_extended_errcode(db);
    if (is_busy(code)) return Error{check.error()};
    return Error{untouched(file, std::string("is damaged (") + sqlite3_errmsg(db) + ")")};
  }
  if (*check != "ok") return Error{untouched(file, "is damaged (" + *check + ")")};

  Expected<std::string> id = first_value(db, file, "PRAGMA application_id");
  if (!id) return Error{id.error()};
  if (*id == std::to_string(kApplicationId)) return Contents::Ours;
  Expected<std::string> objects = first_value(db, file, "SELECT count(*) FROM sqlite_schema");
  if (!objects) return Error{objects.error()};
  // An application id of 0 is SQLite's default, so it takes an empty schema as well to count as
  // fresh: id 0 with three objects belongs to another program.
  if (*id == "0" && *objects == "0") return Contents::Fresh;
  return Error{untouched(file, "is an SQLite database of another program")};
}

std::optional<std::string> prepare_for_writes(sqlite3* db, const std::string& file,
                                              Contents contents) {
  Expected<std::string> mode = first_value(db, file, "PRAGMA journal_mode = WAL");
  if (!mode) return mode.error();
  if (*mode != "wal") return "store " + file + ": cannot switch to WAL mode (still " + *mode + ")";
  // This setting belongs to the connection and not to the file, so it is made on each open, for an
  // existing store too.
  int code = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  if (code == SQLITE_OK && contents == Contents::Fresh)
    code = sqlite3_exec(db, create_schema_sql().c_str(), nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    // The message is built first because the rollback would replace the connection's error text.
    // The rollback's own result is ignored: there may be no open transaction to undo.
    std::string failure = describe_failure(file, "set it up", code, db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
  }
  return std::nullopt;
}

Expected<Statement> prepare(sqlite3* db, const std::string& file, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  // The persistent flag tells SQLite that the statement will be kept for long and reused.
  const int code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  Statement statement(raw);
  if (code != SQLITE_OK) return Error{describe_failure(file, "prepare a statement", code, db)};
  return statement;
}

// An empty view may have a null data pointer, which SQLite would bind as NULL.
int bind_text(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

Expected<std::unique_ptr<SqliteStore>> SqliteStore::open(const std::filesystem::path& file,
                                                         std::chrono::milliseconds busy_timeout) {
  const std::string name = file.string();
  std::error_code status_error;
  // A missing file is not an error here; status_error is set when the path itself cannot be
  // examined.
  const bool exists = std::filesystem::exists(file, status_error);
  if (status_error) return Error{"cannot reach store " + name + ": " + status_error.message()};
  if (exists) {
    if (!std::filesystem::is_regular_file(file, status_error))
      return Error{untouched(name, "is not a regular file")};
    if (std::optional<std::string> problem = check_header(file)) return Error{*problem};
  }

  // An existing file is never created anew: if it vanished since the check, opening fails.
  const int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE);
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  // SQLite usually hands out a connection even when opening fails, so it is owned before the code
  // is checked and every return below closes it.
  Connection db(raw);
  if (code != SQLITE_OK)
    return Error{"cannot open store " + name + ": " +
                 (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(code))};
  // SQLite quietly falls back to reading only; every later write would then fail.
  if (sqlite3_db_readonly(db.get(), "main") == 1)
    return Error{"store " + name + " is read-only; the app needs to write to it"};
  sqlite3_extended_result_codes(db.get(), 1);
  // Set before the first query, so the checks below also wait for another process's lock instead
  // of failing at once.
  sqlite3_busy_timeout(db.get(), static_cast<int>(busy_timeout.count()));
  // Closing after a failed check must not copy a leftover write-ahead log into the file.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  Expected<Contents> contents = check_contents(db.get(), name);
  if (!contents) return Error{contents.error()};
  if (std::optional<std::string> problem = prepare_for_writes(db.get(), name, *contents))
    return Error{*problem};
  // The file is now known to be this program's, so closing may copy the log into it again.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  // Preparing compiles against the schema, so it has to come after the table exists.
  Expected<Statement> select_statement = prepare(db.get(), name, kSelect);
  if (!select_statement) return Error{select_statement.error()};
  Expected<Statement> upsert_statement = prepare(db.get(), name, kUpsert);
  if (!upsert_statement) return Error{upsert_statement.error()};

  // The private constructor is out of reach for make_unique. Ownership passes from the guards to
  // the store's raw pointers, which its destructor releases.
  std::unique_ptr<SqliteStore> store(new SqliteStore(db.release(), name));
  store->select_ = std::move(select_statement).value().release();
  store->upsert_ = std::move(upsert_statement).value().release();
  return store;
}

SqliteStore::SqliteStore(sqlite3* db, std::string file) : db_(db), file_(std::move(file)) {}

SqliteStore::~SqliteStore() {
  // Statements go before the connection, since sqlite3_close_v2 keeps a connection alive while it
  // has unfinalized ones. Finalizing null does nothing.
  sqlite3_finalize(select_);
  sqlite3_finalize(upsert_);
  sqlite3_close_v2(db_);
}

void SqliteStore::fail(std::string_view action, int code) const {
  throw StoreError(describe_failure(file_, action, code, db_));
}

bool SqliteStore::select(std::string_view key) {
  // A failed bind skips the step and ends in fail, its code being neither SQLITE_DONE nor
  // SQLITE_ROW.
  int code = bind_text(select_, 1, key);
  if (code == SQLITE_OK) code = sqlite3_step(select_);
  if (code == SQLITE_DONE) return false;
  if (code != SQLITE_ROW) fail("read a value", code);
  return true;
}

std::int32_t SqliteStore::get_int(std::string_view key, std::int32_t default_value) {
  ResetOnExit reset(select_);
  if (!select(key)) return default_value;
  // Without this check SQLite would convert: a stored text "12" would read as 12.
  if (sqlite3_column_type(select_, 0) != SQLITE_INTEGER) return default_value;
  // Read in 64 bits so the range check can see the excess: 2147483648 gives the default, where a
  // 32-bit read would wrap to a negative number.
  const sqlite3_int64 value = sqlite3_column_int64(select_, 0);
  // Only this program writes the file, so a wider integer means someone else edited it.
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    return default_value;
  return static_cast<std::int32_t>(value);
}

std::string SqliteStore::get_string(std::string_view key, std::string_view default_value) {
  ResetOnExit reset(select_);
  if (!select(key)) return std::string(default_value);
  if (sqlite3_column_type(select_, 0) != SQLITE_TEXT) return std::string(default_value);
  // The pointer is fetched before the size, the order SQLite advises, and the size keeps zero
  // bytes inside the text. The copy is made before the reset invalidates the pointer.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(select_, 0));
  return std::string(text, size);
}

template <class BindValue>
void SqliteStore::write(std::string_view key, BindValue bind_value) {
  ResetOnExit reset(upsert_);
  int code = bind_text(upsert_, 1, key);
  if (code == SQLITE_OK) code = bind_value(upsert_);
  if (code == SQLITE_OK) code = sqlite3_step(upsert_);
  // The upsert returns no rows, so SQLITE_DONE is its one successful end; a failed bind also lands
  // here.
  if (code != SQLITE_DONE) fail("write a value", code);
}

void SqliteStore::set_int(std::string_view key, std::int32_t value) {
  write(key, [value](sqlite3_stmt* statement) { return sqlite3_bind_int(statement, 2, value); });
}

void SqliteStore::set_string(std::string_view key, std::string_view value) {
  write(key, [value](sqlite3_stmt* statement) { return bind_text(statement, 2, value); });
}

}  // namespace tvremote
