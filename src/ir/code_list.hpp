#pragma once

// The IR code catalogue: 212 TV keys, each an array of Pronto hex texts, element 0 for Model 1
// and element 1 for Model 2 (CMD_TV_MENU and CMD_TV_PHOTOS have element 0 only). The texts are
// made during compilation and never change; read them from any thread. The fields follow the
// order of code_list_keys.hpp.

#include <array>
#include <span>
#include <string_view>

#include "ir/code_list_keys.hpp"

namespace tvremote {

// One field of the catalogue: its name and its entries, Model 1 first.
struct CodeField {
  std::string_view name;
  std::span<const std::string_view> codes;
};

struct CodeList {
  CodeList() = delete;

#define TVREMOTE_DECLARE_TWO(key, ...) static const std::array<std::string_view, 2> key;
#define TVREMOTE_DECLARE_ONE(key, ...) static const std::array<std::string_view, 1> key;
  TVREMOTE_CODE_KEYS(TVREMOTE_DECLARE_TWO, TVREMOTE_DECLARE_TWO, TVREMOTE_DECLARE_ONE)
#undef TVREMOTE_DECLARE_TWO
#undef TVREMOTE_DECLARE_ONE

  // All 212 fields in field order.
  static std::span<const CodeField> fields();
};

// The field named `name` (e.g. "CMD_TV_VOLUME_UP"), or null when there is none.
const CodeField* find_code_field(std::string_view name);

}  // namespace tvremote
