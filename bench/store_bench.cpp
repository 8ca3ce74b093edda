#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/sqlite_store.hpp"

namespace tvremote {
namespace {

// A store in a fresh directory on the real file system (TMPDIR, else /tmp), removed after.
class BenchStore {
 public:
  BenchStore() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/tvremote-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    auto store = SqliteStore::open(dir_ / "store.sqlite3");
    if (!store) throw std::runtime_error(store.error());
    store_ = std::move(store).value();
  }
  BenchStore(const BenchStore&) = delete;
  BenchStore& operator=(const BenchStore&) = delete;
  ~BenchStore() {
    store_.reset();
    std::filesystem::remove_all(dir_);
  }
  SqliteStore& operator*() { return *store_; }
  SqliteStore* operator->() { return store_.get(); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<SqliteStore> store_;
};

void BM_StoreGetInt(benchmark::State& state) {
  BenchStore store;
  store->set_int("ModelSelectByUser", 2);
  for (auto _ : state) benchmark::DoNotOptimize(store->get_int("ModelSelectByUser", 1));
}
BENCHMARK(BM_StoreGetInt);

void BM_StoreGetString(benchmark::State& state) {
  BenchStore store;
  store->set_string("BannerId", "ca-app-pub-3940256099942544/6300978111");
  for (auto _ : state) benchmark::DoNotOptimize(store->get_string("BannerId", ""));
}
BENCHMARK(BM_StoreGetString);

// Each write is committed before it returns; the counters give the median and the 99th
// percentile of single writes, which the mean would hide behind the occasional checkpoint.
void BM_StoreDurableSetInt(benchmark::State& state) {
  BenchStore store;
  std::vector<double> micros;
  std::int32_t value = 0;
  for (auto _ : state) {
    value = (value + 1) % 4;
    const auto start = std::chrono::steady_clock::now();
    store->set_int("openAdsTimes", value);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  if (micros.empty()) return;
  const auto percentile = [&micros](double share) {
    const auto at = micros.begin() +
                    static_cast<std::ptrdiff_t>(share * static_cast<double>(micros.size() - 1));
    std::nth_element(micros.begin(), at, micros.end());
    return *at;
  };
  state.counters["p50_us"] = percentile(0.50);
  state.counters["p99_us"] = percentile(0.99);
}
BENCHMARK(BM_StoreDurableSetInt);

void BM_StoreDurableSetString(benchmark::State& state) {
  BenchStore store;
  const std::string ids[] = {"ca-app-pub-3940256099942544/1033173712",
                             "ca-app-pub-3940256099942544/5224354917"};
  std::size_t i = 0;
  for (auto _ : state) store->set_string("InterstitialId", ids[i++ % 2]);
}
BENCHMARK(BM_StoreDurableSetString);

}  // namespace
}  // namespace tvremote
