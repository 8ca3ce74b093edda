#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/expected.hpp"
#include "platform/key_value_store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace tvremote {

// How long a write waits for another process's write lock before it fails.
inline constexpr std::chrono::milliseconds kStoreBusyTimeout{3000};

// The key-value store in one SQLite file. Each write is its own transaction in WAL mode with
// synchronous=NORMAL: once a write returns it survives a crash of the process; a power loss
// may lose the last writes but leaves the file consistent.
//
// An existing file is opened without being created or rewritten, and is checked before
// anything writes to it: a file that is not an SQLite database, a damaged one, or another
// program's database is refused and left exactly as it was.
class SqliteStore : public KeyValueStore {
 public:
  static Expected<std::unique_ptr<SqliteStore>> open(
      const std::filesystem::path& file,
      std::chrono::milliseconds busy_timeout = kStoreBusyTimeout);

  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;
  ~SqliteStore() override;

  std::int32_t get_int(std::string_view key, std::int32_t default_value) override;
  void set_int(std::string_view key, std::int32_t value) override;
  std::string get_string(std::string_view key, std::string_view default_value) override;
  void set_string(std::string_view key, std::string_view value) override;

 private:
  SqliteStore(sqlite3* db, std::string file);
  // Runs the prepared select for `key`; true when it stopped on the key's row, which stays
  // readable until the statement is reset.
  bool select(std::string_view key);
  // Runs the prepared upsert with the value bound as parameter 2 by `bind_value`.
  template <class BindValue>
  void write(std::string_view key, BindValue bind_value);
  [[noreturn]] void fail(std::string_view action, int code) const;

  sqlite3* db_;
  std::string file_;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

}  // namespace tvremote
