/*
 * Runs `tvremote identify --file` on written recordings and checks exit status and text together:
 * 0 names a model, 3 says that the keys fit both, 1 that no signal is known, 2 that the file
 * cannot be read or parsed. Good recordings are made from catalogue entries with jitter, bad ones
 * are spelled out by hand. The last test runs the program in a forked child instead, to compare
 * its peak memory for a short and a long file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/os/os_test_support.hpp"
#include "support/jittered_recording.hpp"
#include "support/program_run.hpp"

namespace tvremote {
namespace {

using testing::TempDir;
using testing::write_bytes;
using testing_support::entry_carried_by;
using testing_support::jittered_recording;
using testing_support::ProgramRun;
using testing_support::RecordingForm;

// What a recording of the keys carried by these model sets says, in both tools' forms.
TEST(IdentifyCli, NamesTheModelThatTheRecordedKeysPointTo) {
  struct Case {
    const char* what;
    std::vector<std::set<int>> keys;  // each key by the models that carry its frame
    int status;
    std::string output;
  };
  const Case cases[] = {
      {"a model 2 key", {{2}}, 0, "model 2\n"},
      {"a model 1 key after a shared one", {{1, 2}, {1}}, 0, "model 1\n"},
      {"shared keys only",
       {{1, 2}, {1, 2}},
       3,
       "both: every key recorded is the same in models 1 and 2\n"},
      {"a key of each model",
       {{1}, {2}},
       3,
       "both: some keys point to model 1, others to model 2\n"},
  };
  TempDir dir;
  // The fixed seed makes the generator yield the same sequence on each run, so a failure can be
  // repeated.
  std::mt19937 random(20);
  for (const Case& c : cases) {
    for (const RecordingForm form : {RecordingForm::IrCtl, RecordingForm::Mode2}) {
      SCOPED_TRACE(std::string(c.what) + (form == RecordingForm::IrCtl ? ", ir-ctl" : ", mode2"));
      std::string text;
      for (const std::set<int>& models : c.keys) {
        const CatalogueEntry* entry = entry_carried_by(models);
        ASSERT_NE(entry, nullptr);
        // The presses of a case share one file, so the verdict has to weigh them together: in {{1,
        // 2}, {1}} the first key leaves both models open and the second settles it for model 1.
        text += jittered_recording(*entry, form, random);
      }
      const std::string file = (dir.path() / "recording.txt").string();
      write_bytes(file, text);
      const ProgramRun run = testing_support::run_tvremote({"identify", "--file", file},
                                                           testing_support::Stderr::Kept);
      EXPECT_EQ(run.status, c.status) << run.output;
      EXPECT_EQ(run.output, c.output);
    }
  }
}

TEST(IdentifyCli, SaysNoneForForeignSignalsAndRefusesBadFiles) {
  TempDir dir;
  const std::string noise = (dir.path() / "noise.txt").string();
  // NEC of another maker: a 9 ms leader, then bits that are no catalogue frame.
  std::string nec = "pulse 9000\nspace 4500\n";
  // Bits 0, 3, 6 and so on up to 30 get the long space of 1690, the other 21 the short one of 560.
  for (int bit = 0; bit < 32; ++bit)
    nec += "pulse 560\nspace " + std::string(bit % 3 ? "560" : "1690") + "\n";
  // The last pulse ends the space of bit 31. The signed line after the timeout is in ir-ctl's
  // form, so one file mixes both forms.
  write_bytes(noise, nec + "pulse 560\n# timeout 125000\n+300 -300 +300\n");
  const ProgramRun none =
      testing_support::run_tvremote({"identify", "--file", noise}, testing_support::Stderr::Kept);
  EXPECT_EQ(none.status, 1) << none.output;
  EXPECT_EQ(none.output, "none: no signal carries a catalogue frame\n");

  const std::string bad = (dir.path() / "bad.txt").string();
  write_bytes(bad, "pulse 560\nspace five\n");
  const ProgramRun refused =
      testing_support::run_tvremote({"identify", "--file", bad}, testing_support::Stderr::Kept);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.output.find(bad + ": line 2: \"five\" is not a number"), std::string::npos)
      << refused.output;
  const ProgramRun missing = testing_support::run_tvremote(
      {"identify", "--file", (dir.path() / "missing.txt").string()}, testing_support::Stderr::Kept);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.output.find("cannot read "), std::string::npos) << missing.output;
}

// The peak memory of `tvremote identify --file FILE`, in KiB.
long identify_peak_kib(const std::string& file) {
  // A child of its own gives wait4 the usage of this one run. The total over all children would
  // keep the largest peak so far and hide a smaller one measured later.
  const pid_t child = ::fork();
  // The child may leave only through execl or _exit. If execl fails, _exit(127) ends it without
  // flushing buffers copied from the test, and the status check below fails.
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // A sanitizer build keeps freed memory aside for a while, which would count as held here.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The setting goes last because a later option overrides an earlier one, while the caller's
    // other options stay in force.
    const std::string options = std::string(asan != nullptr ? asan : "") + ":quarantine_size_mb=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    ::execl(TVREMOTE_BINARY, TVREMOTE_BINARY, "identify", "--file", file.c_str(), nullptr);
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  EXPECT_EQ(::wait4(child, &status, 0, &usage), child);
  // A run that failed early would use little memory and make the comparison meaningless, so only
  // status 0 counts.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return usage.ru_maxrss;
}

// A long recording is read as it streams by: the memory it takes does not grow with the file.
TEST(IdentifyCli, ALongRecordingIsReadWithoutHoldingIt) {
  TempDir dir;
  std::mt19937 random(7);
  const CatalogueEntry* entry = entry_carried_by({2});
  ASSERT_NE(entry, nullptr);
  const std::string press = jittered_recording(*entry, RecordingForm::IrCtl, random);
  const std::string small = (dir.path() / "small.txt").string();
  write_bytes(small, press);
  std::string text;
  // 16 << 20 is 16777216 bytes. The loop appends whole presses, so the file ends on a complete one
  // and may be slightly longer.
  constexpr std::size_t kLongBytes = 16 << 20;
  while (text.size() < kLongBytes) text += press;
  const std::string long_file = (dir.path() / "long.txt").string();
  write_bytes(long_file, text);
  // The text is freed before the fork: on Linux a child's peak includes what it held as a copy of
  // this process before execl.
  text.clear();
  text.shrink_to_fit();

  // Subtracting the run with one press removes what the program needs anyway. The limit is
  // 16777216 / 1024 / 4 = 4096 KiB, while holding the whole text would take at least 16384.
  const long growth_kib = identify_peak_kib(long_file) - identify_peak_kib(small);
  EXPECT_LT(growth_kib, static_cast<long>(kLongBytes / 1024 / 4))
      << "a 16 MiB recording took " << growth_kib << " KiB more than one press";
}

}  // namespace
}  // namespace tvremote
