#include "runtime/os/sqlite_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <future>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/os_error.hpp"
#include "platform/write_fully.hpp"
#include "runtime/os/store_schema.hpp"

namespace tvremote {

// What the busy handler of one connection needs: SQLite's own timeout cannot be cut short.
struct StoreBusyWait {
  std::chrono::milliseconds timeout;
  std::stop_token stop;
  std::chrono::steady_clock::time_point began{};
};

namespace {

// Short enough that a stop is seen within a frame or two.
constexpr std::chrono::milliseconds kBusyNap{10};

// SQLite calls it while another connection holds the lock, `attempts` counting from 0 for each
// wait; nonzero tries again.
int wait_while_busy(void* context, int attempts) {
  StoreBusyWait& wait = *static_cast<StoreBusyWait*>(context);
  const auto now = std::chrono::steady_clock::now();
  if (attempts == 0) wait.began = now;
  const auto left = wait.timeout - (now - wait.began);
  if (wait.stop.stop_requested() || left <= std::chrono::steady_clock::duration::zero()) return 0;
  std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kBusyNap, left));
  return 1;
}

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr std::size_t kSqliteHeaderSize = 100;

// The table and the mark go in together, so a half-made store still reads as fresh.
std::string create_schema_sql() {
  return "BEGIN IMMEDIATE;"
         "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT, "
         "WITHOUT ROWID;"
         "PRAGMA application_id = " +
         std::to_string(kStoreApplicationId) + ";COMMIT;";
}

constexpr const char* kSelectAll = "SELECT key, value FROM entries";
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
  ~ResetOnExit() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

 private:
  sqlite3_stmt* statement_;
};

int primary(int code) {
  return code & 0xff;
}

bool is_busy(int code) {
  return primary(code) == SQLITE_BUSY || primary(code) == SQLITE_LOCKED;
}

// SQLite says SQLITE_FULL when a write of the database or its log ran out of room; a full disk
// met while growing the shared-memory file comes as an I/O error that carries ENOSPC.
bool is_disk_full(int code, sqlite3* db) {
  return primary(code) == SQLITE_FULL ||
         (primary(code) == SQLITE_IOERR && sqlite3_system_errno(db) == ENOSPC);
}

std::string describe_failure(const std::string& file, std::string_view action, int code,
                             sqlite3* db) {
  const std::string cannot = "cannot " + std::string(action);
  if (is_busy(code)) return "store " + file + " is locked by another process; " + cannot;
  if (is_disk_full(code, db)) return "store " + file + ": " + cannot + ": the disk is full";
  if (primary(code) == SQLITE_READONLY)
    return "store " + file + " is read-only (" + sqlite3_errmsg(db) + "); " + cannot;
  std::string failure = "store " + file + ": " + cannot + ": " + sqlite3_errmsg(db);
  // "disk I/O error" alone does not say which; the system's reason does.
  const int system_error = sqlite3_system_errno(db);
  if ((primary(code) == SQLITE_IOERR || primary(code) == SQLITE_CANTOPEN) && system_error != 0)
    failure += " (" + os_error(system_error) + ")";
  return failure;
}

std::string untouched(const std::string& file, std::string_view problem) {
  return "store " + file + " " + std::string(problem) + "; it was left untouched";
}

// A zero-length file is a database that was created but never written; anything else must
// carry SQLite's header before SQLite is allowed near it.
Expected<void> check_header(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"cannot read store " + file.string() + ": " + last_os_error()};
  std::array<char, kSqliteHeaderSize> header{};
  in.read(header.data(), header.size());
  const auto got = static_cast<std::size_t>(in.gcount());
  if (got == 0) return {};
  if (got < header.size() || std::string_view(header.data(), kSqliteMagic.size()) != kSqliteMagic)
    return Error{untouched(file.string(), "is not an SQLite database")};
  return {};
}

// The first column of the first row of `sql`, as text; `action` names what it is for.
Expected<std::string> first_value(sqlite3* db, const std::string& file, const char* sql,
                                  std::string_view action = "read it") {
  sqlite3_stmt* raw = nullptr;
  int code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Statement statement(raw);
  if (code == SQLITE_OK) code = sqlite3_step(statement.get());
  if (code != SQLITE_ROW) return Error{describe_failure(file, action, code, db)};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
  return std::string(text != nullptr ? text : "");
}

enum class Contents { Fresh, Ours };

// Reads only: nothing here may change the file.
Expected<Contents> check_contents(sqlite3* db, const std::string& file) {
  Expected<std::string> check = first_value(db, file, "PRAGMA quick_check");
  if (!check) {
    const int code = sqlite3_extended_errcode(db);
    if (is_busy(code)) return Error{check.error()};
    return Error{untouched(file, std::string("is damaged (") + sqlite3_errmsg(db) + ")")};
  }
  if (*check != "ok") return Error{untouched(file, "is damaged (" + *check + ")")};

  TRY_VALUE(id, first_value(db, file, "PRAGMA application_id"));
  if (id == std::to_string(kStoreApplicationId)) {
    const Expected<void> schema = check_own_schema(db);
    if (!schema) return Error{untouched(file, schema.error())};
    return Contents::Ours;
  }
  TRY_VALUE(objects, first_value(db, file, "SELECT count(*) FROM sqlite_schema"));
  if (id == "0" && objects == "0") return Contents::Fresh;
  return Error{untouched(file, "is an SQLite database of another program")};
}

Expected<void> prepare_for_writes(sqlite3* db, const std::string& file, Contents contents,
                                  StoreDurability durability) {
  TRY_VALUE(mode, first_value(db, file, "PRAGMA journal_mode = WAL", "set it up"));
  if (mode != "wal")
    return Error{"store " + file + ": cannot switch to WAL mode (still " + mode + ")"};
  int code = sqlite3_exec(db,
                          durability == StoreDurability::Full ? "PRAGMA synchronous = FULL"
                                                              : "PRAGMA synchronous = NORMAL",
                          nullptr, nullptr, nullptr);
  if (code == SQLITE_OK && contents == Contents::Fresh)
    code = sqlite3_exec(db, create_schema_sql().c_str(), nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    Error failure{describe_failure(file, "set it up", code, db)};
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
  }
  return {};
}

Expected<Statement> prepare(sqlite3* db, const std::string& file, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  const int code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  Statement statement(raw);
  if (code != SQLITE_OK) return Error{describe_failure(file, "prepare a statement", code, db)};
  return statement;
}

// SQLite opens some files for reading only without saying so (a file it may not write, or one
// made by a newer SQLite whose format it can read but not write). Taking the write lock does
// not show it; a statement that writes does, and this one changes nothing.
Expected<void> prove_writable(sqlite3* db, const std::string& file) {
  int code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (code == SQLITE_OK)
    code = sqlite3_exec(db, "DELETE FROM entries WHERE 0", nullptr, nullptr, nullptr);
  Expected<void> written;
  if (code != SQLITE_OK) written = Error{describe_failure(file, "write to it", code, db)};
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return written;
}

// An empty view may have a null data pointer, which SQLite would bind as NULL.
int bind_text(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
}

std::string column_text(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
  return text != nullptr ? std::string(text, size) : std::string();
}

// Every entry of the file, typed the way the store reads them.
template <class Entries>
Expected<Entries> load_entries(sqlite3* db, const std::string& file) {
  sqlite3_stmt* raw = nullptr;
  int code = sqlite3_prepare_v2(db, kSelectAll, -1, &raw, nullptr);
  Statement statement(raw);
  Entries entries;
  while (code == SQLITE_OK || code == SQLITE_ROW) {
    code = sqlite3_step(statement.get());
    if (code != SQLITE_ROW) break;
    typename Entries::mapped_type value;
    const int type = sqlite3_column_type(statement.get(), 1);
    if (type == SQLITE_TEXT) {
      value = column_text(statement.get(), 1);
    } else if (type == SQLITE_INTEGER) {
      // Only this program writes the file, so a wider integer means someone else edited it.
      const sqlite3_int64 number = sqlite3_column_int64(statement.get(), 1);
      if (number >= std::numeric_limits<std::int32_t>::min() &&
          number <= std::numeric_limits<std::int32_t>::max())
        value = static_cast<std::int32_t>(number);
    }
    entries.insert_or_assign(column_text(statement.get(), 0), std::move(value));
  }
  if (code != SQLITE_DONE) return Error{describe_failure(file, "read it", code, db)};
  return entries;
}

// The store file an open created, and the files SQLite made beside it: removed when the open
// fails, so that a failed start leaves nothing behind. Files that were there before are kept.
class CreatedStoreFiles {
 public:
  explicit CreatedStoreFiles(const std::filesystem::path& file) {
    paths_.push_back(file);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      std::filesystem::path beside = file;
      beside += suffix;
      std::error_code ignored;
      if (!std::filesystem::exists(beside, ignored)) paths_.push_back(beside);
    }
  }
  CreatedStoreFiles(const CreatedStoreFiles&) = delete;
  CreatedStoreFiles& operator=(const CreatedStoreFiles&) = delete;
  ~CreatedStoreFiles() {
    if (kept_) return;
    for (const std::filesystem::path& path : paths_) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  }
  void keep() { kept_ = true; }

 private:
  std::vector<std::filesystem::path> paths_;
  bool kept_ = false;
};

std::string creation_failure(const std::filesystem::path& file, int error) {
  return "cannot open store " + file.string() + ": " +
         (error == ENOSPC ? std::string("the disk is full") : os_error(error));
}

// Takes `draft`'s place at `file` unless something is there by now, so that whatever is there
// is never taken for a file this open made.
int move_in_unless_taken(const std::filesystem::path& draft, const std::filesystem::path& file) {
  if (::renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without that rename: a hard link is just as exclusive.
  if (::link(draft.c_str(), file.c_str()) != 0) return errno;
  ::unlink(draft.c_str());
  return 0;
}

int sync_path(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

// A store that an older start made readable by others becomes this user's alone, with the log
// files beside it; one that is not this user's to change is left as it is.
void keep_private(const std::filesystem::path& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string name = file.string() + suffix;
    struct stat status {};
    if (::lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        (status.st_mode & 077) != 0 && status.st_uid == ::geteuid()) {
      ::chmod(name.c_str(), status.st_mode & 0700);
    }
  }
}

// The bytes of a new, empty store as SQLite makes them, built in memory: no file, no log and
// no lock of a connection to a draft on disk. `file` names the store in the error.
Expected<std::string> fresh_store_image(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  int code = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
  Connection db(raw);
  if (code == SQLITE_OK)
    code = sqlite3_exec(db.get(), create_schema_sql().c_str(), nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) return Error{describe_failure(file.string(), "set it up", code, db.get())};
  sqlite3_int64 size = 0;
  const std::unique_ptr<unsigned char, decltype(&sqlite3_free)> bytes(
      sqlite3_serialize(db.get(), "main", &size, 0), &sqlite3_free);
  if (!bytes || size < static_cast<sqlite3_int64>(kSqliteHeaderSize))
    return Error{creation_failure(file, ENOMEM)};
  std::string image(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(size));
  // The header's file format versions (bytes 18 and 19): 2 for a file in WAL mode, as SQLite
  // writes them when it switches a file over, so that the store never needs the switch.
  image[18] = 2;
  image[19] = 2;
  return image;
}

// Makes a new, empty store: written beside its place, synced once whole, then moved in, so that
// a store cut short by a power loss never shows under the name. Made in place instead, switching
// it to WAL would go through a rollback journal and sync six times on a first start.
// The sync of the folder, which keeps the name, is left running: the store may be opened
// meanwhile, and its outcome (an errno, or 0) is waited for before the store is used.
Expected<std::future<int>> create_fresh(const std::filesystem::path& file) {
  TRY_VALUE(image, fresh_store_image(file));
  std::filesystem::path draft = file;
  draft += ".new-" + std::to_string(static_cast<long>(::getpid()));
  ::unlink(draft.c_str());  // a crashed start's, with this pid
  // SQLite gives its log files the store's mode: the settings are for this user's eyes alone.
  const int fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Error{creation_failure(file, errno)};
  int error = write_fully(fd, image) ? 0 : errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  ::close(fd);
  if (error == 0) error = move_in_unless_taken(draft, file);
  ::unlink(draft.c_str());  // when it stayed
  if (error != 0) return Error{creation_failure(file, error)};
  return std::async(std::launch::async, sync_path,
                    file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path());
}

// Each connection's page cache would begin with twenty pages' room, written through at once:
// eighty kilobytes of fresh memory, a fifth of the page faults of a command's whole run, for
// a store of a few pages. Without it, the cache takes its pages one by one as it reads them.
// Only before SQLite's first use in the process counts; after it, the call changes nothing.
void take_cache_pages_as_needed() {
  static const int configured = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
  (void)configured;
}

}  // namespace

Expected<std::unique_ptr<SqliteStore>> SqliteStore::open(const std::filesystem::path& file,
                                                         std::chrono::milliseconds busy_timeout,
                                                         StoreDurability durability,
                                                         std::stop_token stop) {
  take_cache_pages_as_needed();
  const std::string name = file.string();
  std::error_code status_error;
  const bool exists = std::filesystem::exists(file, status_error);
  if (status_error) return Error{"cannot reach store " + name + ": " + status_error.message()};
  // Declared before the connection, so that removing them waits until it is closed, and the
  // name's sync finishes before they go.
  std::optional<CreatedStoreFiles> created;
  std::optional<std::future<int>> name_kept;
  if (exists) {
    if (!std::filesystem::is_regular_file(file, status_error))
      return Error{untouched(name, "is not a regular file")};
    TRY(check_header(file));
    keep_private(file);
  } else {
    created.emplace(file);
    Expected<std::future<int>> made = create_fresh(file);
    if (!made) {
      created->keep();  // not ours: it failed, or someone else's file is there now
      return Error{made.error()};
    }
    name_kept = std::move(made).value();
  }

  // Before the connection, which may still wait for a lock while it closes.
  auto busy_wait = std::make_unique<StoreBusyWait>(StoreBusyWait{busy_timeout, std::move(stop)});
  // The file exists by now and is never created anew: if it vanished since, opening fails.
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Connection db(raw);
  if (code != SQLITE_OK)
    return Error{"cannot open store " + name + ": " +
                 (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(code))};
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_handler(db.get(), wait_while_busy, busy_wait.get());
  // Closing after a failed check must not copy a leftover write-ahead log into the file.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  TRY_VALUE(contents, check_contents(db.get(), name));
  TRY(prepare_for_writes(db.get(), name, contents, durability));
  TRY(prove_writable(db.get(), name));
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  TRY_VALUE(entries, load_entries<Entries>(db.get(), name));
  TRY_VALUE(upsert_statement, prepare(db.get(), name, kUpsert));
  // A new store whose name may not survive a power loss is not kept: it goes with its files.
  if (name_kept) {
    if (const int error = name_kept->get(); error != 0) return Error{creation_failure(file, error)};
  }

  std::unique_ptr<SqliteStore> store(
      new SqliteStore(db.release(), std::move(busy_wait), name, std::move(entries)));
  store->upsert_ = upsert_statement.release();
  if (created) created->keep();
  return store;
}

SqliteStore::SqliteStore(sqlite3* db, std::unique_ptr<StoreBusyWait> busy_wait, std::string file,
                         Entries entries)
    : db_(db),
      busy_wait_(std::move(busy_wait)),
      file_(std::move(file)),
      entries_(std::move(entries)) {}

SqliteStore::~SqliteStore() {
  sqlite3_finalize(upsert_);
  sqlite3_close_v2(db_);
}

void SqliteStore::fail(std::string_view action, int code) const {
  throw StoreError(describe_failure(file_, action, code, db_));
}

std::int32_t SqliteStore::get_int(std::string_view key, std::int32_t default_value) {
  const auto entry = entries_.find(key);
  if (entry == entries_.end()) return default_value;
  const auto* value = std::get_if<std::int32_t>(&entry->second);
  return value != nullptr ? *value : default_value;
}

std::string SqliteStore::get_string(std::string_view key, std::string_view default_value) {
  const auto entry = entries_.find(key);
  if (entry == entries_.end()) return std::string(default_value);
  const auto* value = std::get_if<std::string>(&entry->second);
  return value != nullptr ? *value : std::string(default_value);
}

template <class BindValue>
void SqliteStore::write(std::string_view key, StoredValue value, BindValue bind_value) {
  // The entry is made before the file is written, so that nothing can fail between the file
  // taking the value and memory taking it; a new entry goes again if the write fails.
  const auto [entry, added] = entries_.try_emplace(std::string(key));
  ResetOnExit reset(upsert_);
  int code = bind_text(upsert_, 1, key);
  if (code == SQLITE_OK) code = bind_value(upsert_);
  if (code == SQLITE_OK) code = sqlite3_step(upsert_);
  if (code != SQLITE_DONE) {
    if (added) entries_.erase(entry);
    fail("write a value", code);
  }
  entry->second = std::move(value);
}

void SqliteStore::write_together(const std::function<void()>& writes) {
  if (in_transaction_) {
    writes();
    return;
  }
  Entries before = entries_;
  const int begun = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (begun != SQLITE_OK) fail("begin writing values", begun);
  in_transaction_ = true;
  try {
    writes();
    const int committed = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (committed != SQLITE_OK) fail("write values", committed);
  } catch (...) {
    in_transaction_ = false;
    // A failed COMMIT may have ended the transaction already; then this does nothing.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    entries_ = std::move(before);
    throw;
  }
  in_transaction_ = false;
}

void SqliteStore::set_int(std::string_view key, std::int32_t value) {
  write(key, value,
        [value](sqlite3_stmt* statement) { return sqlite3_bind_int(statement, 2, value); });
}

void SqliteStore::set_string(std::string_view key, std::string_view value) {
  write(key, std::string(value),
        [value](sqlite3_stmt* statement) { return bind_text(statement, 2, value); });
}

}  // namespace tvremote
