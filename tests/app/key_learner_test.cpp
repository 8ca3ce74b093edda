/*
 * Feeds recorded signals to a KeyLearner and follows, through its replies and the file it keeps,
 * how two presses become one named key. Calling learn() with a name starts the learning, heard()
 * hands in each signal, and learn({}) only asks how things stand. Once the second press is in,
 * `learning` is empty again and `last` tells how it ended, whether the key was learned or not.
 */
#include "app/key_learner.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "ir/code_list.hpp"
#include "ir/pronto.hpp"
#include "runtime/os/os_test_support.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using Durations = std::vector<std::uint32_t>;

// A press as a receiver hears it: the catalogue's frame, each duration moved by `change` µs,
// and the receiver's gap.
RecordedSignal press_of(std::string_view pronto, int change) {
  // The result is dereferenced unchecked, so `pronto` has to be a code that parses.
  const IrSignal signal = *pronto_to_signal(pronto);
  Durations d = signal.once.empty() ? signal.repeat : signal.once;
  // The sum is signed so that a negative change works: 560 with -20 becomes 540. The change must
  // not take the shortest duration below zero.
  for (std::uint32_t& x : d) x = static_cast<std::uint32_t>(static_cast<int>(x) + change);
  // The last duration is replaced, not shifted, so the signal ends with exactly the receiver's
  // gap.
  d.back() = kSignalGapUs;
  return RecordedSignal{1, 1, 38'000, d};
}

// Each open() uses the same file in the test's own temporary directory, so a second learner reads
// what the first one stored. A failed open gives null, which the tests assert before they go on.
class KeyLearnerTest : public ::testing::Test {
 protected:
  std::unique_ptr<KeyLearner> open(Hearing hearing = Hearing::Receiver) {
    Expected<std::unique_ptr<KeyLearner>> learner = KeyLearner::open(file(), hearing);
    EXPECT_TRUE(learner.ok()) << learner.error();
    return learner ? std::move(learner).value() : nullptr;
  }
  std::filesystem::path file() const { return dir_.path() / kLearnedKeysFile; }

  testing::TempDir dir_;
};

TEST_F(KeyLearnerTest, TwoPressesOfANamedKeyAreKeptAsTheirMedianAndSayWhatTheCatalogueCalls) {
  auto learner = open();
  ASSERT_TRUE(learner);
  EXPECT_TRUE(learner->keys().empty()) << "no file yet";
  learner->heard(press_of(CodeList::CMD_TV_MUTE[0], 0));
  EXPECT_EQ(learner->learn({}).presses_heard, 0u) << "a press while nothing is learned";

  LearnReply reply = learner->learn({"Mute"});
  EXPECT_EQ(reply.outcome, LearnOutcome::Done);
  EXPECT_EQ(reply.learning, "Mute");
  EXPECT_EQ(reply.presses_needed, 2u);

  const RecordedSignal first = press_of(CodeList::CMD_TV_MUTE[0], 20);
  learner->heard(first);
  reply = learner->learn({});
  EXPECT_EQ(reply.presses_heard, 1u);
  EXPECT_THAT(reply.last, HasSubstr("press 1 of 2 heard; the catalogue sends it as CMD_TV_MUTE"));
  // A held key's repeat burst is no press.
  learner->heard(RecordedSignal{1, 1, 38'000, {4500, 4500, 560, 560, 560, kSignalGapUs}});
  EXPECT_EQ(learner->learn({}).presses_heard, 1u);

  // The first press was 20 µs long in each duration and this one is 20 µs short: a 560 arrives as
  // 580 and 540, and the median is 560 again.
  learner->heard(press_of(CodeList::CMD_TV_MUTE[0], -20));
  reply = learner->learn({});
  EXPECT_EQ(reply.learning, "");
  EXPECT_THAT(reply.last, HasSubstr("learned \"Mute\" from 2 presses; the catalogue sends it as "
                                    "CMD_TV_MUTE"));
  EXPECT_EQ(reply.keys, std::vector<std::string>{"Mute"});

  const LearnedKey* mute = learner->find("Mute");
  ASSERT_NE(mute, nullptr);
  Durations median = press_of(CodeList::CMD_TV_MUTE[0], 0).durations;
  // A learned key is kept without its closing gap, so the gap that press_of put last is dropped
  // before comparing.
  median.pop_back();
  EXPECT_EQ(mute->durations, median) << "the presses' jitter cancels out";
  EXPECT_EQ(learner->find("mute"), nullptr) << "names are exact";

  // Kept in the file before it counts, readable by this user alone; a new app reads it back.
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto reopened = open();
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->keys(), learner->keys());

  // Learning a name again replaces its key; a foreign code says that no catalogue key sends it.
  learner->learn({"Mute"});
  // Four durations go in and three are kept, since the closing 30000 is the gap.
  for (int i = 0; i < 2; ++i) learner->heard(RecordedSignal{1, 1, 0, {9000, 4500, 560, 30000}});
  EXPECT_THAT(learner->learn({}).last, HasSubstr("learned \"Mute\" from 2 presses"));
  EXPECT_EQ(learner->find("Mute")->durations, (Durations{9000, 4500, 560}));
  EXPECT_EQ(learner->keys().size(), 1u);
}

TEST_F(KeyLearnerTest, RefusalsChangeNothing) {
  auto deaf = open(Hearing::None);
  ASSERT_TRUE(deaf);
  EXPECT_EQ(deaf->learn({"Power"}).outcome, LearnOutcome::NoReceiver);
  EXPECT_THAT(deaf->learn({"Power"}).failure, HasSubstr("--ir-receive"));

  auto learner = open();
  ASSERT_TRUE(learner);
  const LearnReply bad = learner->learn({std::string(30, 'x')});
  EXPECT_EQ(bad.outcome, LearnOutcome::BadName);
  EXPECT_EQ(bad.learning, "");

  // Presses of two keys make no key; the learning ends and says why.
  learner->learn({"Power"});
  learner->heard(press_of(CodeList::CMD_TV_POWER_TOGGLE[0], 0));
  // Without its gap this signal has three durations, the count that the message below gives for
  // press 2.
  learner->heard(RecordedSignal{1, 1, 0, {9000, 4500, 560, 30000}});
  const LearnReply mixed = learner->learn({});
  EXPECT_EQ(mixed.learning, "");
  EXPECT_THAT(mixed.last, HasSubstr("\"Power\" was not learned: press 2 has 3 pulses and spaces"));
  EXPECT_TRUE(learner->keys().empty());
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(KeyLearnerTest, AFileThatHoldsNoLearnedKeysStopsTheStartNamingTheLine) {
  // The temporary stream is destroyed at the end of this statement, which writes out and closes
  // the file before open() reads it.
  std::ofstream(file()) << "Filetype: IR signals file\nVersion: 1\nname: A\ntype: parsed\n";
  const Expected<std::unique_ptr<KeyLearner>> learner = KeyLearner::open(file(), Hearing::Receiver);
  ASSERT_FALSE(learner.ok());
  EXPECT_THAT(learner.error(), HasSubstr(file().string() + ": line 4: type \"parsed\""));
}

}  // namespace
}  // namespace tvremote
