// libFuzzer target for the Pronto parser and the decoder; not part of the default build.
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I src \
//     fuzz/pronto_fuzz.cpp src/ir/pronto.cpp src/ir/ir_decode.cpp -o pronto_fuzz

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ir/ir_decode.hpp"
#include "ir/pronto.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto code = tvremote::parse_pronto(text);
  if (!code) return 0;
  const tvremote::IrSignal signal = tvremote::to_signal(*code);
  if (signal.once.size() != code->once.size() || signal.repeat.size() != code->repeat.size()) {
    std::abort();
  }
  (void)tvremote::decode_ir_signal(signal);
  return 0;
}
