#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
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
  const auto data_dir = dir.path() / "data" / "tvremote";
  {
    auto first = InstanceLock::acquire(data_dir);
    ASSERT_TRUE(first.ok()) << first.error();

    auto second = InstanceLock::acquire(data_dir);
    ASSERT_FALSE(second.ok());
    EXPECT_THAT(second.error(), HasSubstr("already running"));
    EXPECT_THAT(second.error(), HasSubstr("pid " + std::to_string(::getpid())));
    EXPECT_THAT(second.error(), HasSubstr(data_dir.string()));
  }
  EXPECT_TRUE(InstanceLock::acquire(data_dir).ok());
}

TEST(InstanceLock, AKilledHolderDoesNotBlockTheNextStart) {
  TempDir dir;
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
  testing::write_bytes(dir.path() / "file", "not a directory");
  auto lock = InstanceLock::acquire(dir.path() / "file" / "tvremote");
  ASSERT_FALSE(lock.ok());
  EXPECT_THAT(lock.error(), HasSubstr("cannot create data directory"));
}

}  // namespace
}  // namespace tvremote
