/*
 * Checks that a descriptor counts as the journal's stream only if its device and inode numbers, as
 * fstat gives them, match a "device:inode" text exactly. A scratch file plays the stream, so the
 * test knows the right numbers.
 */
#include "runtime/os/journal_stream.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "runtime/os/os_test_support.hpp"

namespace tvremote {
namespace {

using tvremote::testing::TempDir;

TEST(JournalStream, IsTheStreamWhoseDeviceAndInodeTheServiceManagerNamed) {
  TempDir dir;
  const std::string path = (dir.path() / "stream").string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  struct stat status {};
  ASSERT_EQ(::fstat(fd, &status), 0);
  const std::string device = std::to_string(status.st_dev);
  const std::string inode = std::to_string(status.st_ino);

  EXPECT_TRUE(is_journal_stream(fd, (device + ":" + inode).c_str()));
  // Near misses of the matching text: a neighbouring number, a missing part or colon, a trailing
  // character, nothing at all, and a negative device.
  const std::string not_it[] = {device + ":" + std::to_string(status.st_ino + 1),
                                std::to_string(status.st_dev + 1) + ":" + inode,
                                device + ":",
                                ":" + inode,
                                device + inode,
                                device + ":" + inode + "x",
                                "",
                                "-1:" + inode};
  for (const std::string& value : not_it) {
    EXPECT_FALSE(is_journal_stream(fd, value.c_str())) << value;
  }
  EXPECT_FALSE(is_journal_stream(fd, nullptr)) << "not started by the service manager";
  ::close(fd);
  // The text that matched above must fail now, since a closed descriptor has no device or inode to
  // compare.
  EXPECT_FALSE(is_journal_stream(fd, (device + ":" + inode).c_str())) << "a closed descriptor";
}

}  // namespace
}  // namespace tvremote
