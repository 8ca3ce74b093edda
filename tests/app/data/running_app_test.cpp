/*
 * Exercises the record of a running app (pid, address and token) that is published in a data
 * directory, found there again and withdrawn. A record is found only while several conditions hold
 * together: the file is private and parses, its pid is alive, the directory is closed to others
 * and its own instance lock is held. Most tests set up a good state in a temporary directory and
 * spoil one condition, so that a refusal can have one cause. The lock objects must stay in scope
 * during a lookup, because their lifetime is what holds the lock.
 */
#include "app/data/running_app.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "runtime/os/instance_lock.hpp"
#include "runtime/os/os_test_support.hpp"

namespace tvremote {
namespace {

using testing::TempDir;

// The child is reaped with waitpid; until then it would linger as a zombie whose pid still counts
// as existing.
pid_t a_dead_process() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and stream buffers that the child copied from the test process.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(RunningAppTest, ThePublishedAppIsFoundUntilItWithdraws) {
  TempDir dir;
  // As in a running app, which holds its data directory's lock.
  Expected<InstanceLock> lock = InstanceLock::acquire(dir.path());
  ASSERT_TRUE(lock.ok()) << lock.error();
  const RunningApp me{::getpid(), "http://127.0.0.1:8080", "0123abcd"};
  ASSERT_TRUE(publish_running_app(dir.path(), me).ok());
  struct stat info {};
  ASSERT_EQ(::stat(running_app_file(dir.path()).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the token is for this user alone";

  const std::optional<RunningApp> found = find_running_app(dir.path());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->pid, me.pid);
  EXPECT_EQ(found->url, me.url);
  EXPECT_EQ(found->token, me.token);

  withdraw_running_app(dir.path());
  EXPECT_FALSE(std::filesystem::exists(running_app_file(dir.path())));
  EXPECT_FALSE(find_running_app(dir.path()).has_value());
}

// Each row is refused with the lock held, so a missing lock cannot be what hides it.
TEST(RunningAppTest, AFileThatCannotBeTrustedOrIsStaleIsIgnored) {
  struct Case {
    const char* what;
    std::string text;
    mode_t mode;
  };
  const std::string dead = std::to_string(a_dead_process());
  const std::string alive = std::to_string(::getpid());
  // The pid 99999999999 is well-formed JSON but exceeds 2147483647, the largest value of a 32-bit
  // pid.
  const Case cases[] = {
      {"a dead process", R"({"pid":)" + dead + R"(,"url":"http://127.0.0.1:1","token":"t"})", 0600},
      {"readable by others", R"({"pid":)" + alive + R"(,"url":"http://127.0.0.1:1","token":"t"})",
       0644},
      {"not JSON", "pid=1", 0600},
      {"a pid out of range", R"({"pid":99999999999,"url":"u","token":"t"})", 0600},
      {"no token", R"({"pid":)" + alive + R"(,"url":"http://127.0.0.1:1"})", 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Expected<InstanceLock> lock = InstanceLock::acquire(dir.path());
    ASSERT_TRUE(lock.ok()) << lock.error();
    const std::filesystem::path file = running_app_file(dir.path());
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // mode is set and the lookup runs.
    std::ofstream(file) << c.text;
    // chmod sets the exact mode, which creating the file would leave to the umask.
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    EXPECT_FALSE(find_running_app(dir.path()).has_value());
  }
}

TEST(RunningAppTest, AFileLeftByACrashIsIgnoredOnceItsPidIsAnotherProcesss) {
  TempDir dir;
  // The parent is alive and this user's, but no app holds the data directory: the pid was reused.
  ASSERT_TRUE(publish_running_app(dir.path(), {::getppid(), "http://127.0.0.1:9", "t"}).ok());
  {
    // The inner scope plays the earlier run: leaving it releases the lock while the record stays
    // behind.
    Expected<InstanceLock> crashed_run = InstanceLock::acquire(dir.path());
    ASSERT_TRUE(crashed_run.ok()) << crashed_run.error();
    EXPECT_TRUE(find_running_app(dir.path()).has_value()) << "while the lock is held";
  }
  EXPECT_FALSE(find_running_app(dir.path()).has_value());
  EXPECT_TRUE(InstanceLock::acquire(dir.path()).ok()) << "the check took no lock of its own";
}

// Another user cannot be played here; these are the traces such a user would leave: a data
// directory open to others, and a lock file swapped for a link to a lock held elsewhere.
TEST(RunningAppTest, AFileIsNotTrustedWhereOthersCouldHavePlantedItOrTakenTheLock) {
  const RunningApp me{::getpid(), "http://127.0.0.1:8080", "0123abcd"};
  {
    SCOPED_TRACE("a data directory that others may write");
    TempDir dir;
    Expected<InstanceLock> lock = InstanceLock::acquire(dir.path());
    ASSERT_TRUE(lock.ok()) << lock.error();
    ASSERT_TRUE(publish_running_app(dir.path(), me).ok());
    ASSERT_TRUE(find_running_app(dir.path()).has_value()) << "trusted while private";
    // Only the directory's mode changes here; the record, the pid and the held lock are still
    // good.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    EXPECT_FALSE(find_running_app(dir.path()).has_value());
  }
  {
    SCOPED_TRACE("a lock file that is a link to a held lock");
    TempDir elsewhere;
    Expected<InstanceLock> held = InstanceLock::acquire(elsewhere.path());
    ASSERT_TRUE(held.ok()) << held.error();
    TempDir dir;
    ASSERT_TRUE(publish_running_app(dir.path(), me).ok());
    // This directory holds no lock of its own, so a check that followed the link would see the
    // other directory's lock as held.
    std::filesystem::create_symlink(elsewhere.path() / "tvremote.lock",
                                    dir.path() / "tvremote.lock");
    EXPECT_FALSE(find_running_app(dir.path()).has_value());
  }
}

TEST(RunningAppTest, AnotherProcesssFileIsNotWithdrawn) {
  TempDir dir;
  // pid 1 is always alive, and never this test.
  ASSERT_TRUE(publish_running_app(dir.path(), {1, "http://127.0.0.1:8080", "t"}).ok());
  withdraw_running_app(dir.path());
  EXPECT_TRUE(std::filesystem::exists(running_app_file(dir.path())));
}

}  // namespace
}  // namespace tvremote
