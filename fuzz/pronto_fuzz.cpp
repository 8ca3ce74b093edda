// Fuzz target: a Pronto text, as `tvremote decode` and the catalogue take it, through the
// parser and the frame decoder.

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
