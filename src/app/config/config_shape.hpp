#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tvremote {

// The TOML library parses dotted keys and table headers by recursion, one level per part, so
// a header of tens of thousands of parts overflows the stack before any value is read. These
// bounds are far above anything a person writes and far below what the library survives.
inline constexpr std::size_t kMaxConfigBytes = 256 * 1024;
inline constexpr std::size_t kMaxKeyParts = 32;

struct ConfigShapeProblem {
  std::size_t line;  // 0: the file as a whole
  std::string what;
};

// Why `text` is refused before it reaches the library, or nothing when its size and every key
// and header stay within the bounds above and every byte outside comments and quoted strings
// and keys is ASCII (a table header is ASCII throughout). Strings and comments are skipped, so
// a dot inside them counts for nothing.
std::optional<ConfigShapeProblem> config_shape_problem(std::string_view text);

}  // namespace tvremote
