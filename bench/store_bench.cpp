// The store on the real file system. Reads come from memory; each write is committed before it
// returns, with the app's durability (Normal: survives a crash of the app) and, beside it, Full
// (also survives a power cut). Goal: a write under 100 µs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_dir.hpp"
#include "runtime/os/sqlite_store.hpp"

namespace tvremote {
namespace {

// A store in a fresh directory, removed after.
class BenchStore {
 public:
  explicit BenchStore(StoreDurability durability = StoreDurability::Normal) {
    auto store = SqliteStore::open(dir_.path() / "store.sqlite3", kStoreBusyTimeout, durability);
    if (!store) throw std::runtime_error(store.error());
    store_ = std::move(store).value();
  }
  SqliteStore* operator->() { return store_.get(); }

 private:
  // Declared first, so that the store is closed before its directory goes.
  BenchDir dir_;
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

// The counters give the median and the 99th percentile of single writes, which the mean would
// hide behind the occasional checkpoint. Argument: 0 Normal, 1 Full.
void BM_StoreDurableSetInt(benchmark::State& state) {
  BenchStore store(state.range(0) == 0 ? StoreDurability::Normal : StoreDurability::Full);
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
BENCHMARK(BM_StoreDurableSetInt)->ArgName("full")->Arg(0)->Arg(1);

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
