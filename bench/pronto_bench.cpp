#include <benchmark/benchmark.h>

#include "ir/code_list.hpp"
#include "ir/pronto.hpp"

namespace tvremote {
namespace {

// A 78-word entry: 34 once pairs and 3 repeat pairs. Goal: under 2 µs a code.
void BM_ParseAndConvertPronto(benchmark::State& state) {
  const std::string_view text = CodeList::CMD_TV_POWER_TOGGLE[0];
  for (auto _ : state) {
    auto signal = pronto_to_signal(text);
    benchmark::DoNotOptimize(signal);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseAndConvertPronto);

}  // namespace
}  // namespace tvremote
