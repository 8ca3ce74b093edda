/*
 * Checks the settings store on real SQLite files: what survives a reopening or a kill, which files
 * are refused, and how it behaves on a full disk or under another connection's lock. The fixture
 * gives each test a fresh directory and one path in it, which the test opens through the store or
 * prepares with plain bytes or a raw SQLite connection. A failed open comes back as an error
 * value, while a failed write throws StoreError. Prepared connections are closed before a refusal
 * is checked, so the file's bytes can be compared before and after.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "runtime/os/os_test_support.hpp"
#include "runtime/os/sqlite_store.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using testing::read_bytes;
using testing::run_in_child;
using testing::TempDir;
using testing::write_bytes;

class SqliteStoreFile : public ::testing::Test {
 protected:
  // A failed open is reported as a test failure with its reason, and the result is then null.
  std::unique_ptr<SqliteStore> open_store(
      std::chrono::milliseconds busy_timeout = kStoreBusyTimeout) {
    auto store = SqliteStore::open(file_, busy_timeout);
    if (!store) ADD_FAILURE() << store.error();
    return store ? std::move(store).value() : nullptr;
  }

  // Opening must fail with `problem` and leave the file's bytes as they were.
  void expect_refused(const std::string& problem) {
    // Read before the open, so even a changed header byte would show. No store may be open at this
    // point, or recent writes could still be in the log file and not in these bytes.
    const std::string before = read_bytes(file_);
    auto store = SqliteStore::open(file_);
    ASSERT_FALSE(store.ok());
    EXPECT_THAT(store.error(), HasSubstr(file_.string()));
    EXPECT_THAT(store.error(), HasSubstr(problem));
    EXPECT_EQ(read_bytes(file_), before);
  }

  TempDir dir_;
  // Built from the directory's path, so it has to be declared after it.
  std::filesystem::path file_ = dir_.path() / "store.sqlite3";
};

TEST_F(SqliteStoreFile, ValuesSurviveReopening) {
  {
    auto store = open_store();
    store->set_int("remoteNumberSelectedByUser", 5);
    store->set_string("BannerId", "ca-app-pub-1/2");
    // The same key a second time: the later value must replace the 5, not add a second entry.
    store->set_int("remoteNumberSelectedByUser", 6);
  }
  auto store = open_store();
  EXPECT_EQ(store->get_int("remoteNumberSelectedByUser", 1), 6);
  EXPECT_EQ(store->get_string("BannerId", ""), "ca-app-pub-1/2");
}

TEST_F(SqliteStoreFile, AWriteThatReturnedSurvivesTheProcessBeingKilled) {
  const int status = run_in_child([this] {
    // The child opens its own store, because an SQLite connection must not be carried across a
    // fork.
    auto store = SqliteStore::open(file_);
    if (!store) ::_exit(2);
    // The process dies without closing the store, so only what each call had committed by the time
    // it returned can be found afterwards.
    store.value()->set_int("isRemoteSelected", 1);
    store.value()->set_string("AppId", "ca-app-pub-9~1");
    ::raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with status " << status;
  // A crash would also count as signalled, so the signal itself is checked.
  ASSERT_EQ(WTERMSIG(status), SIGKILL);

  auto store = open_store();
  EXPECT_EQ(store->get_int("isRemoteSelected", 0), 1);
  EXPECT_EQ(store->get_string("AppId", ""), "ca-app-pub-9~1");
}

TEST_F(SqliteStoreFile, FilesThatAreNotADatabaseAreRefusedUntouched) {
  // Binary noise, readable text, and the right first 16 bytes with too little after them for the
  // 100-byte header. The lengths are given because two of the literals contain a zero byte, which
  // would otherwise end the string.
  const std::string cases[] = {
      std::string("\x89\x13\xfe\x00garbage\x7f\x01", 13) + std::string(5000, '\xa5'),
      "isRemoteSelected=1\nModelSelectByUser=2\n",
      std::string("SQLite format 3\0", 16) + "cut short",
  };
  for (const std::string& bytes : cases) {
    write_bytes(file_, bytes);
    expect_refused("is not an SQLite database");
  }
}

TEST_F(SqliteStoreFile, ADamagedStoreIsRefusedUntouched) {
  {
    auto store = open_store();
    // At least 30,000 bytes of values, enough to spread over several pages.
    for (int i = 0; i < 300; ++i)
      store->set_string("key" + std::to_string(i), std::string(100, 'v'));
  }
  std::string bytes = read_bytes(file_);
  // Makes sure the page damaged next exists and that closing the store moved the entries into the
  // main file.
  ASSERT_GT(bytes.size(), 3u * 4096u);
  // Offset 4096 is where the second page starts. The first page, with the header and the schema,
  // stays whole, so the file still looks like a store and only a check of its contents finds the
  // damage.
  bytes.replace(4096, 200, std::string(200, '\xff'));
  write_bytes(file_, bytes);

  expect_refused("is damaged");
}

TEST_F(SqliteStoreFile, AnotherProgramsDatabaseIsRefusedUntouched) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // A valid database, so it must be refused for what it holds and not for its format.
  ASSERT_EQ(
      sqlite3_exec(other, "CREATE TABLE photos(id INTEGER PRIMARY KEY)", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(other);

  expect_refused("is an SQLite database of another program");
}

TEST_F(SqliteStoreFile, AStoreSQLiteWouldOnlyReadIsRefusedUntouched) {
  {
    auto store = open_store();
    store->set_int("isRemoteSelected", 1);
  }
  // Byte 18 is the format version a writer needs; SQLite reads a newer one but cannot write it.
  std::string bytes = read_bytes(file_);
  bytes[18] = 3;
  write_bytes(file_, bytes);
  expect_refused("is read-only");

  // Without write permission (which root has anyway).
  if (::geteuid() != 0) {
    // The version is set back to 2 so that only the missing write permission can cause the
    // refusal. The bytes are written first, since the file cannot be written afterwards.
    bytes[18] = 2;
    write_bytes(file_, bytes);
    std::filesystem::permissions(file_, std::filesystem::perms::owner_read);
    expect_refused("is read-only");
  }
}

// Makes every connection opened meanwhile hold at most `pages` pages, which SQLite reports as
// a full disk: the first write past them fails with "database or disk is full".
class DiskFullAfter {
 public:
  // Registers the limit as an automatic extension, which SQLite runs on each connection as it
  // opens. The page count is set first because the callback reads it.
  explicit DiskFullAfter(int pages) {
    pages_ = pages;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&limit));
  }
  DiskFullAfter(const DiskFullAfter&) = delete;
  DiskFullAfter& operator=(const DiskFullAfter&) = delete;
  // Must name the same function as the registration, or later connections in this process would
  // stay limited.
  ~DiskFullAfter() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&limit)); }

 private:
  static int limit(sqlite3* db, char**, const sqlite3_api_routines*) {
    const std::string pragma = "PRAGMA max_page_count = " + std::to_string(pages_);
    return sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
  }
  // Static because the callback is given no context of its own, so one limit can be in force at a
  // time.
  static inline int pages_ = 0;
};

std::vector<std::string> files_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST_F(SqliteStoreFile, ADiskThatFillsWhileANewStoreIsMadeLeavesNoFileBehind) {
  // Every point at which the disk may fill up while the store is set up, until there is room.
  std::optional<int> pages_needed;
  // Each pass allows one page more, so the disk fills at a later step of the set-up each time
  // until an open succeeds.
  for (int pages = 1; pages <= 8 && !pages_needed; ++pages) {
    const DiskFullAfter full(pages);
    auto store = SqliteStore::open(file_);
    if (store.ok()) {
      pages_needed = pages;
      break;
    }
    EXPECT_THAT(store.error(), HasSubstr(file_.string())) << pages << " pages";
    EXPECT_THAT(store.error(), HasSubstr("the disk is full")) << pages << " pages";
    // Checked on every pass, as the next one has to start from an empty directory as well.
    EXPECT_THAT(files_in(dir_.path()), ::testing::IsEmpty()) << pages << " pages";
  }
  ASSERT_TRUE(pages_needed.has_value());
  // If one page were enough, no failure would have been tried at all.
  EXPECT_GT(*pages_needed, 1) << "the disk never filled during the set-up";
}

TEST_F(SqliteStoreFile, ANewStoreLeavesOnlyItsOwnFilesAndIsInWalModeAtOnce) {
  // The store stays open during the checks, so SQLite's -wal and -shm files may be there beside
  // it.
  auto store = open_store();
  store->set_int("SettingHapticPref", 0);
  for (const std::string& name : files_in(dir_.path())) {
    EXPECT_TRUE(name == "store.sqlite3" || name == "store.sqlite3-wal" ||
                name == "store.sqlite3-shm")
        << name;
  }
  // Byte 18 of the header: 2 once the file is in WAL mode.
  EXPECT_EQ(read_bytes(file_).at(18), 2);
}

// The settings are this user's alone whatever the umask or the data directory's mode, and a
// store an older start left readable by others is made private again.
TEST_F(SqliteStoreFile, TheStoreAndItsLogFilesAreReadableByThisUserAlone) {
  const auto mode_of = [](const std::filesystem::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status.st_mode & 07777;
  };
  {
    auto store = open_store();
    store->set_int("SettingHapticPref", 0);
    // Checked while the store is open, because SQLite normally removes the two side files when the
    // last connection closes.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      EXPECT_EQ(mode_of(file_.string() + suffix), 0600u) << suffix;
    }
  }
  // Loosens the mode as an older start might have left it; the next open has to tighten it and
  // keep the value.
  ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
  auto store = open_store();
  EXPECT_EQ(mode_of(file_), 0600u) << "made private again";
  EXPECT_EQ(store->get_int("SettingHapticPref", 1), 0);
}

TEST_F(SqliteStoreFile, AnEmptyFileBecomesANewStore) {
  // SQLite takes a file of zero bytes for an empty database, so this one is set up and not
  // refused.
  write_bytes(file_, "");
  auto store = open_store();
  store->set_int("SettingHapticPref", 0);
  EXPECT_EQ(store->get_int("SettingHapticPref", 1), 0);
}

TEST_F(SqliteStoreFile, AMissingDirectoryIsAClearError) {
  // Opening creates the file but not the directory above it.
  auto store = SqliteStore::open(dir_.path() / "absent" / "store.sqlite3");
  ASSERT_FALSE(store.ok());
  EXPECT_THAT(store.error(), HasSubstr("cannot open store"));
  EXPECT_THAT(store.error(), HasSubstr("absent"));
}

TEST_F(SqliteStoreFile, AWriteWhileAnotherProcessHoldsTheWriteLockFailsWithoutLosingData) {
  // A short wait, since several writes below have to run into the lock and give up.
  auto store = open_store(std::chrono::milliseconds(20));
  store->set_int("openAdsTimes", 2);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // Takes the write lock at once without changing anything. In WAL mode reads still go through, so
  // the store can be read while its writes fail.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  try {
    store->set_int("openAdsTimes", 3);
    ADD_FAILURE() << "write went through a held lock";
  } catch (const StoreError& error) {
    EXPECT_THAT(error.what(), HasSubstr("is locked by another process"));
  }
  // A key the failed write would have added stays absent.
  EXPECT_THROW(store->set_string("BannerId", "ca-app-pub-1/2"), StoreError);
  // Writes made together do not even begin.
  bool began = false;
  // The lock is needed before the body runs, so a refusal leaves no half-done work in the caller.
  EXPECT_THROW(store->write_together([&] { began = true; }), StoreError);
  EXPECT_FALSE(began);
  EXPECT_EQ(store->get_int("openAdsTimes", 0), 2);
  EXPECT_EQ(store->get_string("BannerId", "none"), "none");

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // Closed and opened again so that the values come from the file and not from anything the store
  // holds in memory.
  store.reset();
  // The file, too, holds what was there before the failed writes.
  store = open_store();
  EXPECT_EQ(store->get_int("openAdsTimes", 0), 2);
  EXPECT_EQ(store->get_string("BannerId", "none"), "none");
  store->write_together([&] { store->set_int("openAdsTimes", 3); });
  EXPECT_EQ(store->get_int("openAdsTimes", 0), 3);
}

TEST_F(SqliteStoreFile, AWaitForAnotherProcesssLockEndsOnceAStopIsAsked) {
  std::stop_source stop;
  auto opened =
      SqliteStore::open(file_, kStoreBusyTimeout, StoreDurability::Normal, stop.get_token());
  ASSERT_TRUE(opened.ok()) << opened.error();
  std::unique_ptr<SqliteStore> store = std::move(opened).value();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  // Gives the write time to start waiting before the stop is asked for. The thread is declared
  // after the stop source, so it is joined before the source is destroyed.
  std::jthread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.request_stop();
  });
  const auto began = std::chrono::steady_clock::now();
  try {
    store->set_int("isRemoteSelected", 1);
    ADD_FAILURE() << "write went through a held lock";
  } catch (const StoreError& error) {
    EXPECT_THAT(error.what(), HasSubstr("is locked by another process"));
  }
  // Ending at least a second before the full timeout shows that the stop, not the timeout, ended
  // the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - began, kStoreBusyTimeout - std::chrono::seconds(1))
      << "the write waited out the busy timeout despite the stop";
  EXPECT_EQ(store->get_int("isRemoteSelected", 0), 0);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

// A neighbour's view over an endless query would make reads endless; its trigger could delete
// what a tap just stored while the tap reports success.
TEST_F(SqliteStoreFile, AStoreWithMoreThanTheAppsTableIsRefusedUntouched) {
  // SQL that another program might run on a finished store, and the part of the refusal that names
  // what it left. The first case puts a view under the table's own name with the same columns, so
  // finding the name "entries" is not enough.
  struct Case {
    const char* sql;
    const char* problem;
  };
  const Case cases[] = {
      {"DROP TABLE entries; CREATE VIEW entries(key, value) AS WITH RECURSIVE n(i) AS "
       "(SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT 'k' || i, i FROM n",
       "holds a view \"entries\""},
      {"CREATE TRIGGER forget AFTER INSERT ON entries BEGIN "
       "DELETE FROM entries WHERE key = 'isRemoteSelected'; END",
       "holds a trigger \"forget\""},
      {"CREATE TABLE notes(text)", "holds a table \"notes\""},
      {"CREATE INDEX by_value ON entries(value)", "holds an index \"by_value\""},
      {"DROP TABLE entries", "has no table \"entries\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // Each case starts from a new store, so an object left by the case before cannot cause the
    // refusal.
    std::filesystem::remove(file_);
    open_store()->set_int("isRemoteSelected", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, c.sql, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    // Moves the change out of the log into the main file, so the bytes compared below already
    // contain it.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    expect_refused(c.problem);
  }
}

TEST_F(SqliteStoreFile, WritesMadeTogetherAreKeptAllOrNone) {
  {
    auto store = open_store();
    store->set_int("isRemoteSelected", 0);
    store->write_together([&] {
      store->set_int("isRemoteSelected", 1);
      store->set_int("remoteNumberSelectedByUser", 4);
    });
    try {
      store->write_together([&] {
        store->set_int("isRemoteSelected", 7);
        // A group inside a group joins the outer one. Its normal end must not commit anything,
        // which the missing BannerId shows after the outer group fails.
        store->write_together([&] { store->set_string("BannerId", "ca-app-pub-1/2"); });
        // Inside, reads see the writes made so far.
        EXPECT_EQ(store->get_int("isRemoteSelected", 0), 7);
        throw StoreError("database or disk is full");
      });
      ADD_FAILURE() << "the failure did not come through";
    } catch (const StoreError& error) {
      // The caller's own exception comes through unchanged once the writes are undone.
      EXPECT_STREQ(error.what(), "database or disk is full");
    }
    // Back to the 1 of the group that succeeded, not the 7 that was visible inside the failed one.
    EXPECT_EQ(store->get_int("isRemoteSelected", 0), 1);
    EXPECT_EQ(store->get_string("BannerId", "none"), "none");
  }
  auto store = open_store();
  EXPECT_EQ(store->get_int("isRemoteSelected", 0), 1);
  EXPECT_EQ(store->get_int("remoteNumberSelectedByUser", 0), 4);
  EXPECT_EQ(store->get_string("BannerId", "none"), "none");
}

TEST_F(SqliteStoreFile, ValuesOfTypesTheStoreNeverWritesReadAsDefaults) {
  // Creates the table and closes the store again at the end of the statement, before the raw
  // connection writes to it.
  open_store();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // 4294967296 is 2^32: it does not fit an int32, and cut to 32 bits it would wrongly read as 0.
  ASSERT_EQ(sqlite3_exec(other,
                         "INSERT INTO entries VALUES ('wide', 4294967296), ('real', 1.5), "
                         "('blob', x'00'), ('text', 'abc'), ('int', -7)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);

  struct Case {
    const char* key;
    std::int32_t as_int;
    const char* as_string;
  };
  // Nothing is converted: text is found only as a string and an integer only as a number. The
  // defaults 99 and "default" are not among the stored values, so they show that a value was
  // passed over.
  const Case cases[] = {
      {"wide", 99, "default"}, {"real", 99, "default"}, {"blob", 99, "default"},
      {"text", 99, "abc"},     {"int", -7, "default"},  {"absent", 99, "default"},
  };
  auto store = open_store();
  for (const Case& c : cases) {
    EXPECT_EQ(store->get_int(c.key, 99), c.as_int) << c.key;
    EXPECT_EQ(store->get_string(c.key, "default"), c.as_string) << c.key;
  }
}

}  // namespace
}  // namespace tvremote
