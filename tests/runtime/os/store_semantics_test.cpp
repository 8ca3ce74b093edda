/*
 * Runs one set of typed read and write rules against an in-memory store and an SQLite store, so
 * code tested on the first can rely on the same behaviour from the second. Each StoreKind carries
 * a factory; the fixture calls it for every test with a fresh directory, and the tests then use
 * only the KeyValueStore interface.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "fakes/memory_store.hpp"
#include "runtime/os/os_test_support.hpp"
#include "runtime/os/sqlite_store.hpp"

namespace tvremote {
namespace {

using testing::TempDir;

// The typed rules every store keeps, run against each implementation.
struct StoreKind {
  const char* name;
  std::unique_ptr<KeyValueStore> (*make)(const TempDir& dir);
};

std::unique_ptr<KeyValueStore> make_memory(const TempDir&) {
  return std::make_unique<MemoryStore>();
}

std::unique_ptr<KeyValueStore> make_sqlite(const TempDir& dir) {
  auto store = SqliteStore::open(dir.path() / "store.sqlite3");
  // Thrown while the fixture is being constructed, this is reported by GoogleTest as a failed
  // test, so no test body runs without a store.
  if (!store) throw std::runtime_error(store.error());
  return std::move(store).value();
}

class StoreSemantics : public ::testing::TestWithParam<StoreKind> {
 protected:
  // Must stay ahead of store_: the factory needs the directory, and reverse destruction closes the
  // store before its directory is removed.
  TempDir dir_;
  std::unique_ptr<KeyValueStore> store_ = GetParam().make(dir_);
};

TEST_P(StoreSemantics, AbsentKeysReadTheirDefaults) {
  EXPECT_EQ(store_->get_int("isRemoteSelected", 0), 0);
  EXPECT_EQ(store_->get_int("SettingHapticPref", 1), 1);
  EXPECT_EQ(store_->get_string("BannerId", "ca-app-pub-held"), "ca-app-pub-held");
  EXPECT_EQ(store_->get_string("AppId", ""), "");
}

TEST_P(StoreSemantics, IntegersRoundTripAcrossTheWholeRange) {
  for (std::int32_t value : {0, 1, -1, 71, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max()}) {
    // The same key is reused, so each pass after the first also checks overwriting. The default
    // 12345 is not among the values, so a lost write cannot pass.
    store_->set_int("coins", value);
    EXPECT_EQ(store_->get_int("coins", 12345), value);
  }
}

TEST_P(StoreSemantics, StringsRoundTripByteForByte) {
  // The explicit length 12 keeps the NUL and the three characters after it; without it the string
  // would end at "embedded". Reading "" back, and not "default", shows that an empty string is
  // stored as a value.
  const std::string cases[] = {
      "",
      "ca-app-pub-3940256099942544/6300978111",
      "Remote 5 Model 1 Selected ",
      "emoji \xF0\x9F\x93\xBA and accents \xC3\xA9",
      std::string("embedded\0nul", 12),
      std::string(200'000, 'x'),
  };
  for (const std::string& value : cases) {
    store_->set_string("InterstitialId", value);
    EXPECT_EQ(store_->get_string("InterstitialId", "default"), value);
  }
}

TEST_P(StoreSemantics, AKeyHoldingTheOtherTypeReadsAsTheDefault) {
  // Text that looks like a number is not converted: "3" read as an integer gives the default 0.
  // The reverse holds for the integer 7 read as a string.
  store_->set_string("openAdsTimes", "3");
  EXPECT_EQ(store_->get_int("openAdsTimes", 0), 0);

  store_->set_int("RewardId", 7);
  EXPECT_EQ(store_->get_string("RewardId", "fallback"), "fallback");

  // A write of the other type replaces the value and its type.
  store_->set_int("openAdsTimes", 2);
  EXPECT_EQ(store_->get_int("openAdsTimes", 0), 2);
  EXPECT_EQ(store_->get_string("openAdsTimes", "none"), "none");
}

TEST_P(StoreSemantics, KeysAreCaseSensitiveAndMayBeEmpty) {
  store_->set_int("isRemoteSelected", 1);
  // The empty string is an ordinary key with its own value.
  store_->set_int("", 9);
  EXPECT_EQ(store_->get_int("isremoteselected", 0), 0);
  EXPECT_EQ(store_->get_int("isRemoteSelected", 0), 1);
  EXPECT_EQ(store_->get_int("", 0), 9);
}

// The lambda puts the store's name into the test name. GoogleTest needs these suffixes to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(AllStores, StoreSemantics,
                         ::testing::Values(StoreKind{"Memory", make_memory},
                                           StoreKind{"Sqlite", make_sqlite}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace tvremote
