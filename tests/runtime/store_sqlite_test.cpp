/*
 * Tests the SQLite-backed key-value store against real files in a temporary directory. The tests
 * write through one store and read through another to check persistence, or prepare a file by hand
 * and check that opening it is refused without changing it. A failed open comes back as a result
 * holding an error text, while a failed write throws StoreError.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "runtime/os_test_support.hpp"
#include "runtime/sqlite_store.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using testing::read_bytes;
using testing::run_in_child;
using testing::TempDir;
using testing::write_bytes;

class SqliteStoreFile : public ::testing::Test {
 protected:
  // Records a test failure and returns null when opening fails. The tests use the pointer
  // directly, so they call this just where opening should succeed.
  std::unique_ptr<SqliteStore> open_store(
      std::chrono::milliseconds busy_timeout = kStoreBusyTimeout) {
    auto store = SqliteStore::open(file_, busy_timeout);
    if (!store) ADD_FAILURE() << store.error();
    return store ? std::move(store).value() : nullptr;
  }

  // Opening must fail with `problem` and leave the file's bytes as they were.
  void expect_refused(const std::string& problem) {
    // Opening a database can itself write to the file, so the whole content is compared before and
    // after.
    const std::string before = read_bytes(file_);
    auto store = SqliteStore::open(file_);
    ASSERT_FALSE(store.ok());
    EXPECT_THAT(store.error(), HasSubstr(file_.string()));
    EXPECT_THAT(store.error(), HasSubstr(problem));
    EXPECT_EQ(read_bytes(file_), before);
  }

  TempDir dir_;
  // Initialised from dir_, which therefore has to be declared first.
  std::filesystem::path file_ = dir_.path() / "store.sqlite3";
};

TEST_F(SqliteStoreFile, ValuesSurviveReopening) {
  {
    auto store = open_store();
    store->set_int("remoteNumberSelectedByUser", 5);
    store->set_string("BannerId", "ca-app-pub-1/2");
    // The second write to the same key replaces the first, so 6 is read back, not 5.
    store->set_int("remoteNumberSelectedByUser", 6);
  }
  auto store = open_store();
  EXPECT_EQ(store->get_int("remoteNumberSelectedByUser", 1), 6);
  EXPECT_EQ(store->get_string("BannerId", ""), "ca-app-pub-1/2");
}

TEST_F(SqliteStoreFile, AWriteThatReturnedSurvivesTheProcessBeingKilled) {
  // SIGKILL lets no destructor or exit handler run, so the values survive only if each write was
  // complete when it returned. If the open fails, the child exits with 2 instead and the
  // WIFSIGNALED check reports it.
  const int status = run_in_child([this] {
    auto store = SqliteStore::open(file_);
    if (!store) ::_exit(2);
    store.value()->set_int("isRemoteSelected", 1);
    store.value()->set_string("AppId", "ca-app-pub-9~1");
    ::raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with status " << status;
  ASSERT_EQ(WTERMSIG(status), SIGKILL);

  auto store = open_store();
  EXPECT_EQ(store->get_int("isRemoteSelected", 0), 1);
  EXPECT_EQ(store->get_string("AppId", ""), "ca-app-pub-9~1");
}

TEST_F(SqliteStoreFile, FilesThatAreNotADatabaseAreRefusedUntouched) {
  // The explicit lengths keep the zero bytes, which would otherwise end the strings early. The
  // last case has SQLite's proper 16-byte header, so checking the header alone would not reject
  // it.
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
    for (int i = 0; i < 300; ++i)
      store->set_string("key" + std::to_string(i), std::string(100, 'v'));
  }
  std::string bytes = read_bytes(file_);
  // 300 values of 100 bytes make the file larger than 12288 bytes, so the bytes overwritten at
  // offset 4096 lie inside it. The header at the start stays intact, and the damage has to be
  // found further in.
  ASSERT_GT(bytes.size(), 3u * 4096u);
  bytes.replace(4096, 200, std::string(200, '\xff'));
  write_bytes(file_, bytes);

  expect_refused("is damaged");
}

TEST_F(SqliteStoreFile, AnotherProgramsDatabaseIsRefusedUntouched) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(other, "CREATE TABLE photos(id INTEGER PRIMARY KEY)", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(other);

  expect_refused("is an SQLite database of another program");
}

TEST_F(SqliteStoreFile, AnEmptyFileBecomesANewStore) {
  // Zero bytes count as a new store, unlike the cut-off header above. Reading with a default of 1
  // shows that the 0 was really stored.
  write_bytes(file_, "");
  auto store = open_store();
  store->set_int("SettingHapticPref", 0);
  EXPECT_EQ(store->get_int("SettingHapticPref", 1), 0);
}

TEST_F(SqliteStoreFile, AMissingDirectoryIsAClearError) {
  // Opening may create the file but not the directory it belongs in.
  auto store = SqliteStore::open(dir_.path() / "absent" / "store.sqlite3");
  ASSERT_FALSE(store.ok());
  EXPECT_THAT(store.error(), HasSubstr("cannot open store"));
  EXPECT_THAT(store.error(), HasSubstr("absent"));
}

TEST_F(SqliteStoreFile, AWriteWhileAnotherProcessHoldsTheWriteLockFailsWithoutLosingData) {
  // The short timeout makes the blocked write give up after about 20 ms instead of the default
  // wait.
  auto store = open_store(std::chrono::milliseconds(20));
  store->set_int("openAdsTimes", 2);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without changing anything. A second connection
  // is enough to hold it against the store.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  try {
    store->set_int("openAdsTimes", 3);
    ADD_FAILURE() << "write went through a held lock";
  } catch (const StoreError& error) {
    EXPECT_THAT(error.what(), HasSubstr("is locked by another process"));
  }
  // Readers are not blocked by a writer.
  EXPECT_EQ(store->get_int("openAdsTimes", 0), 2);

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // The same store object must work again once the lock is released; the failed write may not
  // leave it unusable.
  store->set_int("openAdsTimes", 3);
  EXPECT_EQ(store->get_int("openAdsTimes", 0), 3);
}

}  // namespace
}  // namespace tvremote
