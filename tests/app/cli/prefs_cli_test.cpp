/*
 * Checks that `tvremote prefs` lists the key-value store of a data directory, and that it names
 * the store it cannot list. The tests fill or damage a store in this process, then run the program
 * on the same directory and compare its status and output. Listing must work beside an open store
 * and create nothing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/data/app_data.hpp"
#include "app/data/data_dir.hpp"
#include "runtime/os/os_test_support.hpp"
#include "support/program_run.hpp"

namespace tvremote::testing_support {
namespace {

using ::testing::HasSubstr;
using tvremote::testing::TempDir;
using tvremote::testing::write_bytes;

// By default only stdout is returned, for comparing the listing. The tests of refusals ask for
// stderr too, where the reason is given.
ProgramRun prefs(const std::filesystem::path& dir, Stderr kept = Stderr::Dropped) {
  return run_tvremote({"prefs", "--data-dir", dir.string()}, kept);
}

TEST(PrefsCommandTest, ListsEveryStoredKeySortedWhileAnAppHoldsTheDirectory) {
  TempDir dir;
  // Held by pointer so that the test can end the "app" midway with reset(). The store reference
  // below is invalid from then on.
  auto running = std::make_unique<Expected<AppData>>(open_app_data(dir.path()));
  ASSERT_TRUE(running->ok()) << running->error();
  KeyValueStore& store = *running->value().store;
  store.set_string("BannerId", "ca-app-pub-1/2");
  store.set_int("coins", 217);
  store.set_int("openAdsTimes", 3);
  store.set_string("RewardId", "");
  store.set_int("isRemoteSelected", -1);
  store.set_string("AppId", "a b");

  const ProgramRun listed = prefs(dir.path());
  EXPECT_EQ(listed.status, 0);
  // The order is by character code, so capitals come first: RewardId stands before coins. An empty
  // value still has its tab.
  EXPECT_EQ(listed.output,
            "AppId\ta b\n"
            "BannerId\tca-app-pub-1/2\n"
            "RewardId\t\n"
            "coins\t217\n"
            "isRemoteSelected\t-1\n"
            "openAdsTimes\t3\n");

  // The running app goes on writing and reading as before.
  store.set_int("coins", 218);
  EXPECT_EQ(store.get_int("coins", 0), 218);
  EXPECT_THAT(prefs(dir.path()).output, HasSubstr("coins\t218\n"));

  running.reset();
  const ProgramRun after = prefs(dir.path());
  EXPECT_EQ(after.status, 0) << "once the app has ended too";
  EXPECT_THAT(after.output, HasSubstr("coins\t218\n"));
}

TEST(PrefsCommandTest, AnUnusableDirectoryOrStoreIsNamed) {
  TempDir dir;
  const std::filesystem::path missing = dir.path() / "never-used";
  const ProgramRun nothing = prefs(missing, Stderr::Kept);
  EXPECT_EQ(nothing.status, 1);
  EXPECT_THAT(nothing.output, HasSubstr(store_file(missing).string()));
  // Opening a database the usual way could create it, so the directory must still be absent after
  // the run.
  EXPECT_FALSE(std::filesystem::exists(missing)) << "listing creates nothing";

  write_bytes(store_file(dir.path()), "not a database at all, just text that is long enough");
  const ProgramRun garbage = prefs(dir.path(), Stderr::Kept);
  EXPECT_EQ(garbage.status, 1);
  EXPECT_THAT(garbage.output, HasSubstr(store_file(dir.path()).string()));
}

TEST(PrefsCommandTest, AStoreWithAViewOrTriggerIsRefusedWithoutReadingIt) {
  // The first change puts a view with endless rows in the table's place, so a program that began
  // to read it would not finish. The second keeps the table and adds a trigger.
  const char* const changes[] = {
      "DROP TABLE entries; CREATE VIEW entries(key, value) AS WITH RECURSIVE n(i) AS "
      "(SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT 'k' || i, i FROM n",
      "CREATE TRIGGER forget AFTER INSERT ON entries BEGIN "
      "DELETE FROM entries WHERE key = 'isRemoteSelected'; END",
  };
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    TempDir dir;
    {
      // The block creates a regular store and closes it again before another connection changes
      // its schema.
      Expected<AppData> data = open_app_data(dir.path());
      ASSERT_TRUE(data.ok()) << data.error();
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store_file(dir.path()).c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, change, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    const ProgramRun listed = prefs(dir.path(), Stderr::Kept);
    EXPECT_EQ(listed.status, 1);
    EXPECT_THAT(listed.output, HasSubstr("store " + store_file(dir.path()).string() + ": holds a"));
    EXPECT_THAT(listed.output, HasSubstr("which the app's store does not have"));
  }
}

}  // namespace
}  // namespace tvremote::testing_support
