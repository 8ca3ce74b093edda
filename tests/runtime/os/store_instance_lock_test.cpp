/*
 * Checks the lock that lets one instance at a time use a data directory. acquire() gives either an
 * object that holds the lock until it is destroyed or an error text for the user. The tests cover
 * a second holder, a killed holder, a directory that cannot be made, and what may stand at the
 * lock file's name. Links there must be refused with the file behind them unchanged.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "runtime/os/instance_lock.hpp"
#include "runtime/os/os_test_support.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using testing::run_in_child;
using testing::TempDir;

TEST(InstanceLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  TempDir dir;
  // Neither level exists yet, so the first acquire has to create both.
  const auto data_dir = dir.path() / "data" / "tvremote";
  {
    auto first = InstanceLock::acquire(data_dir);
    ASSERT_TRUE(first.ok()) << first.error();

    auto second = InstanceLock::acquire(data_dir);
    ASSERT_FALSE(second.ok());
    EXPECT_THAT(second.error(), HasSubstr("already running"));
    // Both attempts come from this process, so the holder named in the message is the test itself.
    EXPECT_THAT(second.error(), HasSubstr("pid " + std::to_string(::getpid())));
    EXPECT_THAT(second.error(), HasSubstr(data_dir.string()));
  }
  // The first lock ended with the block above, which is what frees the directory.
  EXPECT_TRUE(InstanceLock::acquire(data_dir).ok());
}

TEST(InstanceLock, AKilledHolderDoesNotBlockTheNextStart) {
  TempDir dir;
  // SIGKILL runs no destructor, so the lock has to go away with the process itself. The exit code
  // 2 tells a failed acquire apart from the intended kill.
  const int status = run_in_child([&] {
    auto lock = InstanceLock::acquire(dir.path());
    if (!lock) ::_exit(2);
    ::raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with status " << status;

  auto lock = InstanceLock::acquire(dir.path());
  EXPECT_TRUE(lock.ok()) << lock.error();
}

TEST(InstanceLock, AnUnusableDirectoryIsAClearError) {
  TempDir dir;
  // A plain file where a parent directory is needed, so the path below it cannot be created.
  testing::write_bytes(dir.path() / "file", "not a directory");
  auto lock = InstanceLock::acquire(dir.path() / "file" / "tvremote");
  ASSERT_FALSE(lock.ok());
  EXPECT_THAT(lock.error(), HasSubstr("cannot create data directory"));
}

// The permission bits without the file type. lstat looks at a link itself, and a missing file
// gives 0, which matches no mode expected here.
mode_t mode_of(const std::filesystem::path& file) {
  struct stat info {};
  return ::lstat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(InstanceLock, TheLockFileIsPrivateEvenWhenAnOlderRunLeftItOpen) {
  TempDir dir;
  const auto file = dir.path() / "tvremote.lock";
  // The temporary lock is released at the end of this statement, but its file stays and can be
  // given a looser mode below.
  EXPECT_TRUE(InstanceLock::acquire(dir.path()).ok());
  EXPECT_EQ(mode_of(file), 0600u) << "made private";
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  auto lock = InstanceLock::acquire(dir.path());
  ASSERT_TRUE(lock.ok()) << lock.error();
  EXPECT_EQ(mode_of(file), 0600u) << "made private again";
  EXPECT_TRUE(InstanceLock::held_by_this_user(dir.path()));
}

TEST(InstanceLock, ALinkAtTheLockFilesNameIsRefusedAndNotFollowed) {
  TempDir dir;
  const auto target = dir.path() / "someone-elses-file";
  testing::write_bytes(target, "keep me");
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  std::filesystem::create_symlink(target, dir.path() / "tvremote.lock");

  auto lock = InstanceLock::acquire(dir.path());
  ASSERT_FALSE(lock.ok());
  EXPECT_THAT(lock.error(), HasSubstr("is a symbolic link"));
  EXPECT_THAT(lock.error(), HasSubstr((dir.path() / "tvremote.lock").string()));
  // Contents and mode are both compared, since following the link could have written the pid into
  // the target or made it private.
  EXPECT_EQ(testing::read_bytes(target), "keep me");
  EXPECT_EQ(mode_of(target), 0644u);
  EXPECT_FALSE(InstanceLock::held_by_this_user(dir.path()));
}

// Taking the lock writes the pid into its file: through a hard link that would be another file.
TEST(InstanceLock, AHardLinkAtTheLockFilesNameIsRefusedAndLeftAlone) {
  TempDir dir;
  const auto target = dir.path() / "notes.txt";
  testing::write_bytes(target, "keep me");
  // Both names now mean the same inode. It looks like an ordinary file under either name, and only
  // its link count of 2 shows the second one.
  ASSERT_EQ(::link(target.c_str(), (dir.path() / "tvremote.lock").c_str()), 0);

  auto lock = InstanceLock::acquire(dir.path());
  ASSERT_FALSE(lock.ok());
  EXPECT_THAT(lock.error(), HasSubstr("a hard link"));
  EXPECT_THAT(lock.error(), HasSubstr("left as it is"));
  EXPECT_EQ(testing::read_bytes(target), "keep me");
}

}  // namespace
}  // namespace tvremote
