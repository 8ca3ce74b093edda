#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>

#include "platform/expected.hpp"
#include "platform/key_value_store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace tvremote {

// How long a write waits for another process's write lock before it fails (sooner when the
// open's stop token is triggered).
inline constexpr std::chrono::milliseconds kStoreBusyTimeout{3000};

// What a returned write survives. Normal (the app's): a crash of the process, not a power cut,
// which may lose the last writes but leaves the file consistent. Full also waits for the disk
// at every write, so it survives a power cut as well; the benchmarks measure it beside Normal.
enum class StoreDurability { Normal, Full };

// The key-value store in one SQLite file. Each write (or each write_together) is its own
// transaction in WAL mode.
//
// An existing file is opened without being created or rewritten, and is checked before
// anything writes to it: a file that is not an SQLite database, a damaged one, another
// program's database, or one that SQLite would only read is refused and left exactly as it
// was. So is a store with anything beside the app's one table (a view, a trigger, another
// table), which could make reads endless or undo writes. A store file that the open created is
// removed again when the open fails.
//
// Reads are answered from a copy of the entries loaded at open and updated by every write
// once the file has it. That is exact only while no other program writes the file; the app
// holds its data directory's instance lock for as long as the store is open, so no second
// app can, and the file is the app's own.
struct StoreBusyWait;

class SqliteStore : public KeyValueStore {
 public:
  // Once `stop` is triggered, nothing waits for another process's lock any more: the write
  // (or the open) fails at once as locked, so that a stop is never held up by a neighbour.
  static Expected<std::unique_ptr<SqliteStore>> open(
      const std::filesystem::path& file, std::chrono::milliseconds busy_timeout = kStoreBusyTimeout,
      StoreDurability durability = StoreDurability::Normal, std::stop_token stop = {});

  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;
  ~SqliteStore() override;

  std::int32_t get_int(std::string_view key, std::int32_t default_value) override;
  void set_int(std::string_view key, std::int32_t value) override;
  std::string get_string(std::string_view key, std::string_view default_value) override;
  void set_string(std::string_view key, std::string_view value) override;
  void write_together(const std::function<void()>& writes) override;

 private:
  // A value as the file holds it; monostate for one this store never writes (another type,
  // or an integer wider than 32 bits), which reads as the default of either type.
  using StoredValue = std::variant<std::monostate, std::int32_t, std::string>;
  using Entries = std::map<std::string, StoredValue, std::less<>>;

  SqliteStore(sqlite3* db, std::unique_ptr<StoreBusyWait> busy_wait, std::string file,
              Entries entries);
  // Runs the prepared upsert with the value bound as parameter 2 by `bind_value`, then
  // keeps `value` for later reads; on failure memory and file stay as they were.
  template <class BindValue>
  void write(std::string_view key, StoredValue value, BindValue bind_value);
  [[noreturn]] void fail(std::string_view action, int code) const;

  sqlite3* db_;
  // The connection's busy handler reads it; it outlives the connection.
  std::unique_ptr<StoreBusyWait> busy_wait_;
  std::string file_;
  Entries entries_;
  sqlite3_stmt* upsert_ = nullptr;
  bool in_transaction_ = false;
};

}  // namespace tvremote
