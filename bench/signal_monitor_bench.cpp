// What the IR monitor adds to each key press: the record of the signal with the catalogue keys
// that send it and its decode, as the JSON text that the page's monitor receives.
#include <benchmark/benchmark.h>

#include "app/signal_monitor.hpp"
#include "ir/code_list.hpp"
#include "ir/pronto.hpp"

namespace tvremote {
namespace {

void BM_SignalRecordForTheMonitor(benchmark::State& state) {
  SignalMonitor monitor;
  const IrSignal signal = *pronto_to_signal(CodeList::CMD_TV_VOLUME_UP[1]);
  for (auto _ : state) {
    SignalRecord record;
    record.signal = signal;
    record.sent = true;
    monitor.record(std::move(record));
  }
  benchmark::DoNotOptimize(monitor.events());
}
BENCHMARK(BM_SignalRecordForTheMonitor);

}  // namespace
}  // namespace tvremote
