// Fuzz target: the text of a configuration file.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/config/config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)tvremote::parse_config(text, "/etc/tvremote/fuzz.toml");
  return 0;
}
